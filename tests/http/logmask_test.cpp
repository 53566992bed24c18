#include "http/logmask.h"

#include <gtest/gtest.h>

namespace krel {
namespace {

TEST(LogMask, HidesCredentialsAndNothingElse) {
  const std::pair<const char*, const char*> kCases[] = {
      {R"({"stoken" : "a\"b", "domain":"d"})", R"({"stoken" : "***", "domain":"d"})"},
      {"http://h/p?Signature=s&operator=o&sign=t", "http://h/p?Signature=***&operator=o&sign=***"},
      {R"({"pubKey":"cut off\)", R"({"pubKey":"***)"},
      {R"({"token":null,"message":"no token"})", R"({"token":null,"message":"no token"})"},
  };
  for (const auto& [text, masked] : kCases) EXPECT_EQ(maskCredentials(text), masked);
}

}  // namespace
}  // namespace krel
