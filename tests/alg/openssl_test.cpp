#include <gtest/gtest.h>

#include <cstdlib>

#include "alg/eckey.h"

namespace vkm {
namespace {

// Exit handlers run in reverse order, so this one runs after any that OpenSSL adds on first use.
void useOpenSslWhileExiting() {
  std::atexit([] { std::_Exit(newEcKeyOnCurve(Curve::P521) ? 0 : 1); });
  newEcKeyOnCurve(Curve::P521);
  std::exit(2);
}

TEST(OpenSslDeathTest, StaysUsableWhileTheProcessExits) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(useOpenSslWhileExiting(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vkm
