/*
 * Hashes non-empty input with OpenSSL's SM3 and returns the 32-byte digest as 43 characters of
 * base64url text.
 */
#include "alg/base64.h"
#include "alg/openssl.h"
#include "alg/sm/sm.h"

namespace vkm {

int sm3(std::string_view data, std::string& digest) {
  if (data.empty()) return printFailure(kErrBadParameter, "vkm sm3 data is empty!!!");
  const auto bytes = digestOf(EVP_sm3(), data);
  if (!bytes) return printFailure(kErrEngine, "alg sm3 init digest failed!!!");
  digest = encodeBase64Url(*bytes);
  return kOk;
}

}  // namespace vkm
