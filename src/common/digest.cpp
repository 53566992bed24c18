/*
 * Computes MD5 and SHA-256 of strings, buffers and files, and writes them as hexadecimal or as the
 * file service's base64. The public functions choose the algorithm and the form; digestOf() and
 * digestOfFile() feed the bytes through one Digest. A failure travels as an empty digest, which
 * both forms turn into an empty text.
 */
#include "common/digest.h"

#include <openssl/evp.h>

#include <algorithm>
#include <memory>

#include "common/encoding.h"
#include "common/files.h"
#include "common/text.h"

namespace lvrx {
namespace {

// Gives "" when OpenSSL fails.
class Digest {
 public:
  explicit Digest(const EVP_MD* algorithm)
      : ok_(context_ && EVP_DigestInit_ex(context_.get(), algorithm, nullptr)) {}

  void add(std::string_view bytes) {
    // Once a step has failed, ok_ stays false, so later blocks are skipped and finish() gives "".
    ok_ = ok_ && EVP_DigestUpdate(context_.get(), bytes.data(), bytes.size());
  }

  std::string finish() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned size = 0;
    if (!ok_ || !EVP_DigestFinal_ex(context_.get(), digest, &size)) return "";
    return {digest, digest + size};
  }

 private:
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context_{EVP_MD_CTX_new(),
                                                                   EVP_MD_CTX_free};
  bool ok_;
};

std::string digestOf(const EVP_MD* algorithm, std::string_view bytes) {
  Digest digest(algorithm);
  digest.add(bytes);
  return digest.finish();
}

std::string digestOfFile(const EVP_MD* algorithm, const std::string& path) {
  Digest digest(algorithm);
  const bool read = readFileBlocks(path, [&](std::string_view block) { digest.add(block); });
  // A read that breaks off may already have added some blocks; their digest is dropped, not passed
  // off as the file's.
  return read ? digest.finish() : "";
}

// A SHA-256 digest has 32 bytes, so base64 gives 44 characters, one of them "=", and 43 remain.
// base64UrlDecode() does not read this form back: "-" stands for 63 here, but for 62 there.
std::string fileServiceForm(std::string_view digest) {
  std::string text = base64Encode(digest);
  std::erase(text, '=');
  std::ranges::replace(text, '/', '-');
  return text;
}

}  // namespace

std::string md5HexUpper(std::string_view text) { return toUpper(md5Hex(text)); }

std::string md5Hex(std::string_view text, bool isFile) {
  // An empty text gives "" and not the digest of no bytes, unlike md5HexOfBuffer().
  if (text.empty()) return "";
  return hexEncode(isFile ? digestOfFile(EVP_md5(), std::string(text)) : digestOf(EVP_md5(), text));
}

std::string md5HexOfBuffer(const void* bytes, size_t length) {
  return hexEncode(digestOf(EVP_md5(), {static_cast<const char*>(bytes), length}));
}

std::string getSHA256String(std::string_view text) {
  return text.empty() ? "" : hexEncode(digestOf(EVP_sha256(), text));
}

std::string sha256Base64(std::string_view bytes) {
  return fileServiceForm(digestOf(EVP_sha256(), bytes));
}

std::string sha256Base64OfFile(const std::string& path) {
  return fileServiceForm(digestOfFile(EVP_sha256(), path));
}

}  // namespace lvrx
