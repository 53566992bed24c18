#include "alg/aes.h"

#include <openssl/err.h>

#include <algorithm>
#include <iterator>

#include "alg/openssl.h"

namespace vkm {
namespace {

struct AesCipher {
  AesMode mode;
  size_t keySize;
  const EVP_CIPHER* (*get)();
};

constexpr AesCipher kCiphers[] = {
    {AesMode::Ecb, 16, EVP_aes_128_ecb}, {AesMode::Ecb, 24, EVP_aes_192_ecb},
    {AesMode::Ecb, 32, EVP_aes_256_ecb}, {AesMode::Cbc, 16, EVP_aes_128_cbc},
    {AesMode::Cbc, 24, EVP_aes_192_cbc}, {AesMode::Cbc, 32, EVP_aes_256_cbc},
    {AesMode::Ctr, 16, EVP_aes_128_ctr}, {AesMode::Ctr, 24, EVP_aes_192_ctr},
    {AesMode::Ctr, 32, EVP_aes_256_ctr}, {AesMode::Xts, 32, EVP_aes_128_xts},
};

const EVP_CIPHER* cipherFor(AesMode mode, size_t keySize) {
  const auto row = std::ranges::find_if(
      kCiphers, [&](const AesCipher& c) { return c.mode == mode && c.keySize == keySize; });
  return row == std::end(kCiphers) ? nullptr : row->get();
}

struct AesOperation {
  const char* name;
  Direction direction;
  int initError;
  int runError;
};

constexpr AesOperation kEncrypt{"aes_encryptData", Direction::Encrypt, kErrAesInit, kErrAesEncrypt};
constexpr AesOperation kDecrypt{"aes_decryptData", Direction::Decrypt, kErrAesDecrypt,
                                kErrAesDecrypt};

int runAes(const AesOperation& operation, std::string_view input, std::string& output,
           std::string_view key, std::string_view iv, AesMode mode) {
  printLine(std::string(operation.name) + ", keylen:" + std::to_string(key.size()) +
            ",mode:" + std::to_string(static_cast<int>(mode)));
  if (!cipherFor(AesMode::Ecb, key.size())) return kErrAesKey;
  const bool needsIv = mode == AesMode::Cbc || mode == AesMode::Ctr || mode == AesMode::Xts;
  if (needsIv && iv.size() != kAesBlockSize) return kErrBadIv;
  if (input.empty()) return kErrBadParameter;

  const CipherStatus status = runCipher(cipherFor(mode, key.size()), operation.direction,
                                        Padding::Pkcs7, key, iv, input, output);
  if (status == CipherStatus::Ok) return kOk;
  ERR_clear_error();
  return status == CipherStatus::InitFailed ? operation.initError : operation.runError;
}

}  // namespace

int aes_encryptData(std::string_view data, std::string& ciphertext, std::string_view key,
                    std::string_view iv, AesMode mode) {
  return runAes(kEncrypt, data, ciphertext, key, iv, mode);
}

int aes_decryptData(std::string_view ciphertext, std::string& data, std::string_view key,
                    std::string_view iv, AesMode mode) {
  return runAes(kDecrypt, ciphertext, data, key, iv, mode);
}

}  // namespace vkm
