#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>

struct evp_cipher_st;

namespace lvrx {

// A block cipher with PKCS#7 padding: AES-256-ECB until setCipher() picks another. Thread-safe.
class AesEcbCipher {
 public:
  AesEcbCipher();

  static AesEcbCipher& getInstance();

  // Nothing when the key or the initialisation vector does not fit the cipher, or the padding of
  // the decrypted text is wrong.
  std::optional<std::string> encrypt(std::string_view key, std::string_view plain) const;
  std::optional<std::string> decrypt(std::string_view key, std::string_view encrypted) const;

  // `cipher` is an EVP_CIPHER. An empty `iv` keeps the present one.
  void setCipher(const evp_cipher_st* cipher, std::string_view iv);

  // A key for the present cipher; "" when there is no cipher.
  std::string makeRandomKey() const;

 private:
  std::optional<std::string> run(std::string_view key, std::string_view input, bool encrypt) const;

  mutable std::mutex mutex_;
  const evp_cipher_st* cipher_;
  std::string iv_;
};

}  // namespace lvrx
