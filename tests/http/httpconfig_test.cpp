/*
 * Checks that a domain's addresses rotate, that a repeated address joins the rotation once, and
 * that an unknown or empty domain yields none.
 */
#include "http/httpconfig.h"

#include <gtest/gtest.h>

namespace krel {
namespace {

TEST(HttpConfig, HandsOutEachAddressOfADomainInTurn) {
  HttpConfig config;
  EXPECT_FALSE(config.getKrelIp("d"));
  config.addDomainIp("d", {});
  EXPECT_FALSE(config.getKrelIp("d"));
  config.addDomainIp("d", {"a", "b"});
  config.addDomainIp("d", {"b", "c"});
  for (const char* expected : {"a", "b", "c", "a"}) EXPECT_EQ(config.getKrelIp("d"), expected);
}

}  // namespace
}  // namespace krel
