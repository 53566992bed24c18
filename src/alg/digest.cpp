/*
 * Computes raw SHA-256 and hexadecimal MD5 digests in one call.
 */
#include "alg/digest.h"

#include "alg/openssl.h"
#include "common/digest.h"

namespace vkm {

std::string vkmSha256(std::string_view data) { return digestOf(EVP_sha256(), data).value(); }

int keyMd5Hex(std::string_view data, size_t digits, std::string& hex) {
  if (data.empty()) return kErrBadParameter;
  if (digits != kMd5HexSize && digits != kShortMd5HexSize) return kErrDigestLength;
  // Sixteen digits start at (32 - 16) / 2 = 8, all 32 at 0.
  hex = lvrx::md5Hex(data).substr((kMd5HexSize - digits) / 2, digits);
  return kOk;
}

}  // namespace vkm
