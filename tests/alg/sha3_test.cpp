#include "alg/sha3.h"

#include <gtest/gtest.h>

#include "alg/openssl.h"

namespace vkm {
namespace {

TEST(Sha3, AgreesWithOpenSslAcrossBlockBoundaries) {
  std::string data;
  while (data.size() < 300) {
    ASSERT_EQ(vkmSha3_256(data), digestOf(EVP_sha3_256(), data)) << data.size();
    ASSERT_EQ(vkmSha3_512(data), digestOf(EVP_sha3_512(), data)) << data.size();
    ASSERT_TRUE(sha3_256Squeeze(data, 64).starts_with(vkmSha3_256(data))) << data.size();
    data += static_cast<char>(data.size() * 7);
  }
}

}  // namespace
}  // namespace vkm
