// Owners of OpenSSL objects, and the calling conventions that the algorithms share.
#pragma once

#include <openssl/evp.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vkm {

template <auto Free>
struct FreeWith {
  void operator()(auto* object) const { Free(object); }
};

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, FreeWith<EVP_CIPHER_CTX_free>>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, FreeWith<EVP_MD_CTX_free>>;
using KeyContext = std::unique_ptr<EVP_PKEY_CTX, FreeWith<EVP_PKEY_CTX_free>>;

inline const unsigned char* bytesOf(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

inline unsigned char* writableBytesOf(std::string& text) {
  return reinterpret_cast<unsigned char*>(text.data());
}

inline KeyContext contextOf(EVP_PKEY* key) {
  return KeyContext(EVP_PKEY_CTX_new_from_pkey(nullptr, key, nullptr));
}

// Runs `call(buffer, &size)` twice, as OpenSSL wants: with a null buffer for the size, then for
// the bytes.
template <typename Call>
std::optional<std::string> sizedOutput(Call call) {
  size_t size = 0;
  if (call(nullptr, &size) != 1) return std::nullopt;
  std::string output(size, '\0');
  if (call(writableBytesOf(output), &size) != 1) return std::nullopt;
  output.resize(size);
  return output;
}

std::optional<std::string> digestOf(const EVP_MD* algorithm, std::string_view data);

enum class Direction { Decrypt = 0, Encrypt = 1 };
enum class Padding { None = 0, Pkcs7 = 1 };
enum class CipherStatus { Ok, InitFailed, UpdateFailed, FinalFailed };

// Runs all of `input` through `cipher`, and sets `output` on success. A null cipher, a key of
// another size than the cipher's, or an IV of another size where one is needed, is InitFailed.
CipherStatus runCipher(const EVP_CIPHER* cipher, Direction direction, Padding padding,
                       std::string_view key, std::string_view iv, std::string_view input,
                       std::string& output);

// The same without padding, in place: the result is exactly as long as `data`, which keeps its
// bytes unless the cipher runs through. For texts too large to hold twice.
CipherStatus runCipherInPlace(const EVP_CIPHER* cipher, Direction direction, std::string_view key,
                              std::string_view iv, std::string& data);

// The calling thread's oldest queued error, as text.
std::string openSslErrorText();

// The algorithms know no log: they explain themselves on standard output.
void printLine(std::string_view line);

// Prints `line`, clears the thread's queued errors and returns `code`.
int printFailure(int code, std::string_view line);

}  // namespace vkm
