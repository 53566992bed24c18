/*
 * Wraps OpenSSL's digest and cipher calls and reports their failures. Both cipher functions check
 * the key and IV sizes, set up a context, then run update and final, and the status names the step
 * that failed. OpenSSL's error details wait in a queue of the calling thread: openSslErrorText
 * reads it and printFailure empties it, so the text must be fetched first.
 */
#include "alg/openssl.h"

#include <openssl/crypto.h>
#include <openssl/err.h>

#include <array>
#include <utility>

#include "platform/console.h"

namespace vkm {
namespace {

// By default OpenSSL frees its tables at exit, under the threads that are still signing packets.
[[maybe_unused]] const int kInitialized = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);

// EVP_CipherInit_ex gets bare pointers and reads as many bytes as the cipher wants, so a shorter
// key or IV would be read past its end. The IV is ignored for a mode without one, such as ECB.
bool fits(const EVP_CIPHER* cipher, std::string_view key, std::string_view iv) {
  if (!cipher || std::cmp_not_equal(key.size(), EVP_CIPHER_get_key_length(cipher))) return false;
  const int ivSize = EVP_CIPHER_get_iv_length(cipher);
  return ivSize == 0 || std::cmp_equal(iv.size(), ivSize);
}

}  // namespace

std::optional<std::string> digestOf(const EVP_MD* algorithm, std::string_view data) {
  // Room for the longest digest, cut to the real size below.
  std::string digest(EVP_MAX_MD_SIZE, '\0');
  unsigned size = 0;
  if (!EVP_Digest(data.data(), data.size(), writableBytesOf(digest), &size, algorithm, nullptr)) {
    return std::nullopt;
  }
  digest.resize(size);
  return digest;
}

CipherStatus runCipher(const EVP_CIPHER* cipher, Direction direction, Padding padding,
                       std::string_view key, std::string_view iv, std::string_view input,
                       std::string& output) {
  const CipherContext context(EVP_CIPHER_CTX_new());
  // The order matters: `fits` must guard the initialization, and the padding is set on a context
  // that already has its cipher.
  if (!context || !fits(cipher, key, iv) ||
      !EVP_CipherInit_ex(context.get(), cipher, nullptr, bytesOf(key), bytesOf(iv),
                         static_cast<int>(direction)) ||
      !EVP_CIPHER_CTX_set_padding(context.get(), static_cast<int>(padding))) {
    return CipherStatus::InitFailed;
  }

  // PKCS#7 adds a whole block to input that already fills its blocks: 16 bytes of AES input become
  // 32.
  const size_t capacity = input.size() + EVP_MAX_BLOCK_LENGTH;
  // OpenSSL counts in int, so a larger size would be mangled by the cast below.
  if (!std::in_range<int>(capacity)) return CipherStatus::UpdateFailed;
  std::string result(capacity, '\0');
  int bodySize = 0;
  if (!EVP_CipherUpdate(context.get(), writableBytesOf(result), &bodySize, bytesOf(input),
                        static_cast<int>(input.size()))) {
    return CipherStatus::UpdateFailed;
  }
  int tailSize = 0;
  // Writes behind the body. When decrypting with PKCS#7 this also checks the padding, so a wrong
  // key often shows up here; without padding, an incomplete block fails.
  if (!EVP_CipherFinal_ex(context.get(), writableBytesOf(result) + bodySize, &tailSize)) {
    return CipherStatus::FinalFailed;
  }
  result.resize(static_cast<size_t>(bodySize + tailSize));
  // `output` is first touched here, so it keeps its value on failure, and `input` may be a view of
  // it.
  output = std::move(result);
  return CipherStatus::Ok;
}

CipherStatus runCipherInPlace(const EVP_CIPHER* cipher, Direction direction, std::string_view key,
                              std::string_view iv, std::string& data) {
  const CipherContext context(EVP_CIPHER_CTX_new());
  if (!context || !fits(cipher, key, iv) ||
      !EVP_CipherInit_ex(context.get(), cipher, nullptr, bytesOf(key), bytesOf(iv),
                         static_cast<int>(direction)) ||
      !EVP_CIPHER_CTX_set_padding(context.get(), static_cast<int>(Padding::None))) {
    return CipherStatus::InitFailed;
  }
  if (!std::in_range<int>(data.size())) return CipherStatus::UpdateFailed;
  // Without padding nothing is held back, so the output never runs ahead of the input.
  int bodySize = 0;
  unsigned char* bytes = writableBytesOf(data);
  // OpenSSL accepts the same buffer for input and output if both start at the same byte.
  if (!EVP_CipherUpdate(context.get(), bytes, &bodySize, bytes, static_cast<int>(data.size()))) {
    return CipherStatus::UpdateFailed;
  }
  int tailSize = 0;
  if (!EVP_CipherFinal_ex(context.get(), bytes + bodySize, &tailSize) ||
      static_cast<size_t>(bodySize + tailSize) != data.size()) {
    return CipherStatus::FinalFailed;
  }
  return CipherStatus::Ok;
}

std::string openSslErrorText() {
  std::array<char, 256> text{};
  // Peeking leaves the error in the queue. A long message is cut to the buffer and still ends in a
  // null character.
  ERR_error_string_n(ERR_peek_error(), text.data(), text.size());
  return text.data();
}

void printLine(std::string_view line) {
  lvrx::platform::writeStandardOutput(std::string(line) + '\n');
}

int printFailure(int code, std::string_view line) {
  printLine(line);
  ERR_clear_error();
  return code;
}

}  // namespace vkm
