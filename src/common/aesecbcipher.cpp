/*
 * Encrypts and decrypts whole strings in memory with OpenSSL's EVP interface. encrypt() and
 * decrypt() differ only in the flag that they hand to run(), which makes a new context for each
 * call. The cipher and its initialisation vector are shared state under one mutex, so a change by
 * setCipher() falls between two runs, never within one. Text encrypted before such a change needs
 * the earlier setting to be read again.
 */
#include "common/aesecbcipher.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <limits>
#include <memory>

#include "common/settings.h"

namespace lvrx {
namespace {

// OpenSSL takes and returns lengths as int; the room for one more block keeps the output length
// within int as well.
constexpr size_t kMaxInputSize = std::numeric_limits<int>::max() - EVP_MAX_BLOCK_LENGTH;

const unsigned char* bytesOf(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

unsigned char* writableBytesOf(std::string& text) {
  return reinterpret_cast<unsigned char*>(text.data());
}

}  // namespace

AesEcbCipher::AesEcbCipher() : cipher_(EVP_aes_256_ecb()), iv_(settings::kCipherIv.value()) {}

AesEcbCipher& AesEcbCipher::getInstance() {
  // Never deleted, so it can still be used while other static objects are destroyed at exit.
  static auto* const instance = new AesEcbCipher;
  return *instance;
}

std::optional<std::string> AesEcbCipher::encrypt(std::string_view key,
                                                 std::string_view plain) const {
  return run(key, plain, /*encrypt=*/true);
}

std::optional<std::string> AesEcbCipher::decrypt(std::string_view key,
                                                 std::string_view encrypted) const {
  return run(key, encrypted, /*encrypt=*/false);
}

// Keeps the pointer, not a copy, so `cipher` must outlive its use here. A null one makes run()
// give nothing.
void AesEcbCipher::setCipher(const evp_cipher_st* cipher, std::string_view iv) {
  const std::lock_guard lock(mutex_);
  cipher_ = cipher;
  if (!iv.empty()) iv_ = iv;
}

std::string AesEcbCipher::makeRandomKey() const {
  const std::lock_guard lock(mutex_);
  if (!cipher_) return "";
  std::string key(EVP_CIPHER_get_key_length(cipher_), '\0');
  return RAND_bytes(writableBytesOf(key), key.size()) == 1 ? key : "";
}

std::optional<std::string> AesEcbCipher::run(std::string_view key, std::string_view input,
                                             bool encrypt) const {
  const std::lock_guard lock(mutex_);
  // The key must have exactly the cipher's length. The vector may be longer, as OpenSSL reads only
  // the bytes it needs; ECB needs none.
  if (!cipher_ || std::ssize(key) != EVP_CIPHER_get_key_length(cipher_) ||
      std::ssize(iv_) < EVP_CIPHER_get_iv_length(cipher_) || input.size() > kMaxInputSize) {
    return std::nullopt;
  }
  const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(
      EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  // Padding adds up to one block: with AES, 5 bytes become 16, and 16 become 32.
  std::string output(input.size() + EVP_MAX_BLOCK_LENGTH, '\0');
  unsigned char* out = writableBytesOf(output);
  int body = 0;
  int tail = 0;
  if (!context ||
      !EVP_CipherInit_ex(context.get(), cipher_, nullptr, bytesOf(key), bytesOf(iv_), encrypt) ||
      !EVP_CipherUpdate(context.get(), out, &body, bytesOf(input), input.size()) ||
      !EVP_CipherFinal_ex(context.get(), out + body, &tail)) {
    return std::nullopt;
  }
  output.resize(body + tail);
  return output;
}

}  // namespace lvrx
