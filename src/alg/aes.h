// AES. Stateless; an int result is kOk or a code of alg/errors.h, and outputs are written only on
// success.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "alg/errors.h"

namespace vkm {

inline constexpr size_t kAesBlockSize = 16;
inline constexpr size_t kAes256KeySize = 32;

enum class AesMode { Ecb = 0, Cbc = 1, Ctr = 2, Xts = 3 };

// The key has 16, 24 or 32 bytes; XTS takes only 32, as the two keys of AES-128-XTS. The IV has 16
// bytes, and ECB ignores it. ECB and CBC use PKCS#7 padding. Empty input is refused.
int aes_encryptData(std::string_view data, std::string& ciphertext, std::string_view key,
                    std::string_view iv, AesMode mode);
int aes_decryptData(std::string_view ciphertext, std::string& data, std::string_view key,
                    std::string_view iv, AesMode mode);

inline constexpr size_t kCcmNonceSize = 7;
inline constexpr size_t kCcmTagSize = 16;

struct CcmParameters {
  std::string_view key;    // kAes256KeySize bytes.
  std::string_view nonce;  // kCcmNonceSize bytes.
  std::string_view additionalData;
};

// AES-256-CCM. The data may be empty. Every failure, a wrong tag too, is kErrEngine.
int aesCcmEncrypt(const CcmParameters& parameters, std::string_view data, std::string& ciphertext,
                  std::string& tag);
int aesCcmDecrypt(const CcmParameters& parameters, std::string_view ciphertext,
                  std::string_view tag, std::string& data);

}  // namespace vkm
