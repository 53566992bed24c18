// Symmetric encryption under a caller's key.
#include <utility>

#include "alg/aes.h"
#include "alg/base64.h"
#include "alg/digest.h"
#include "common/encoding.h"
#include "vkm/library.h"

namespace vkm {
namespace {

// The IV is the hexadecimal digits themselves, not the bytes that they stand for.
int deriveIv(std::string_view key, std::string& iv) {
  // The IV depends on the key alone, so the ciphertext does not carry it and decryption derives it
  // again. Any failure here is reported as a bad key text.
  if (keyMd5Hex(key, kShortMd5HexSize, iv) != kOk) return fail(kErrBadKeyText);
  vkmlog::log("KEY size is ", key.size());
  return kOk;
}

}  // namespace

int vkmAesEncrypt(int symmetricType, std::string_view key, std::string_view data,
                  std::string& ciphertext, bool asText) {
  if (symmetricType != kSymmetricAes) return fail(kErrUnsupportedType);
  std::string iv;
  if (const int code = deriveIv(key, iv)) return code;
  std::string bytes;
  if (const int code = aes_encryptData(data, bytes, key, iv, AesMode::Cbc)) return code;
  // `ciphertext` is first assigned here, so it keeps its old value when an earlier step fails.
  ciphertext = asText ? encodeBase64Url(bytes) : std::move(bytes);
  return kOk;
}

int vkmAesDecrypt(int symmetricType, std::string_view key, std::string_view ciphertext,
                  std::string& data, bool asText) {
  if (symmetricType != kSymmetricAes) return fail(kErrBadParameter);
  std::string iv;
  if (const int code = deriveIv(key, iv)) return code;
  // `asText` must be the same as at encryption, since nothing in the data tells the two forms
  // apart.
  const std::string bytes = asText ? lvrx::base64UrlDecode(ciphertext) : std::string(ciphertext);
  // Writes straight into `data`, so its content after a failure is up to the cipher call.
  return aes_decryptData(bytes, data, key, iv, AesMode::Cbc);
}

}  // namespace vkm
