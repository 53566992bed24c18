/*
 * Encrypts and decrypts with SM4 in five modes. Both entry points check sizes with isValid and
 * then go through runSm4, which picks the cipher, asks for PKCS#7 padding and turns the status
 * into a result code. Base64url stays at the edges: encryption encodes the finished bytes,
 * decryption decodes before it checks anything.
 */
#include "alg/base64.h"
#include "alg/openssl.h"
#include "alg/sm/sm.h"
#include "common/encoding.h"

namespace vkm {
namespace {

constexpr size_t kSm4BlockSize = 16;  // Also the size of the key.

const EVP_CIPHER* cipherFor(Sm4Mode mode) {
  switch (mode) {
    case Sm4Mode::Ecb:
      return EVP_sm4_ecb();
    case Sm4Mode::Cbc:
      return EVP_sm4_cbc();
    case Sm4Mode::Cfb:
      return EVP_sm4_cfb128();
    case Sm4Mode::Ctr:
      return EVP_sm4_ctr();
    case Sm4Mode::Ofb:
      return EVP_sm4_ofb();
  }
  // Reached by a number cast to Sm4Mode that matches no case, such as 7.
  return nullptr;
}

bool isValid(std::string_view input, std::string_view key, std::string_view iv, Sm4Mode mode) {
  return !input.empty() && key.size() == kSm4BlockSize &&
         (mode == Sm4Mode::Ecb || iv.size() == kSm4BlockSize);
}

int runSm4(Direction direction, std::string_view input, std::string_view key, std::string_view iv,
           Sm4Mode mode, std::string& output) {
  const CipherStatus status =
      runCipher(cipherFor(mode), direction, Padding::Pkcs7, key, iv, input, output);
  if (status == CipherStatus::Ok) return kOk;
  std::string step = "EncryptInit";
  // Names the step that failed: a Final failure while decrypting, for example, gives
  // "DecryptFinal".
  if (status != CipherStatus::InitFailed) {
    step = direction == Direction::Encrypt ? "Encrypt" : "Decrypt";
    step += status == CipherStatus::UpdateFailed ? "Update" : "Final";
  }
  return printFailure(kErrBadParameter, "vkm sm4_encrypt EVP_" + step + " failure!!!");
}

}  // namespace

int sm4_encrypt(std::string_view data, std::string_view key, std::string_view iv, Sm4Mode mode,
                std::string& ciphertext) {
  if (!isValid(data, key, iv, mode)) {
    return printFailure(kErrBadParameter, "vkm sm4_encrypt param is invalid!!!");
  }
  // A local buffer, so that `ciphertext` keeps its old value when encryption fails.
  std::string bytes;
  const int code = runSm4(Direction::Encrypt, data, key, iv, mode, bytes);
  if (code == kOk) ciphertext = encodeBase64Url(bytes);
  return code;
}

int sm4_decrypt(std::string_view ciphertext, std::string_view key, std::string_view iv,
                Sm4Mode mode, std::string& data) {
  // Decoded first because the emptiness check must see the real bytes: text that decodes to
  // nothing is then rejected as empty input.
  const std::string bytes = lvrx::base64UrlDecode(ciphertext);
  if (!isValid(bytes, key, iv, mode)) {
    return printFailure(kErrBadParameter, "vkm sm4_decrypt param is invalid!!!");
  }
  return runSm4(Direction::Decrypt, bytes, key, iv, mode, data);
}

}  // namespace vkm
