/*
 * Checks that credentials are replaced by *** in JSON and in query strings, and that long replies
 * are shortened for the log without exposing one.
 */
#include "http/logmask.h"

#include <gtest/gtest.h>

namespace krel {
namespace {

TEST(LogMask, HidesCredentialsAndNothingElse) {
  // An escaped quote does not end a value, a value cut off in the middle is masked to the end of
  // the text, and null stays.
  const std::pair<const char*, const char*> kCases[] = {
      {R"({"stoken" : "a\"b", "domain":"d"})", R"({"stoken" : "***", "domain":"d"})"},
      {"http://h/p?Signature=s&operator=o&sign=t", "http://h/p?Signature=***&operator=o&sign=***"},
      {R"({"pubKey":"cut off\)", R"({"pubKey":"***)"},
      {R"({"token":null,"message":"no token"})", R"({"token":null,"message":"no token"})"},
  };
  for (const auto& [text, masked] : kCases) EXPECT_EQ(maskCredentials(text), masked);
}

TEST(LogMask, CutsALongReplyAfterMaskingIt) {
  EXPECT_EQ(loggableReply(R"({"token":"t"})"), R"({"token":"***"})");
  // A secret that begins before the cut and ends after it shows none of its value.
  std::string reply(4090, ' ');
  reply.append(R"({"password":")").append(9000, 'q').append(R"("})").append(1 << 20, 'x');
  const std::string logged = loggableReply(reply);
  EXPECT_LT(logged.size(), 4200U);
  // The letter q occurs only in the password, so finding one means part of it leaked.
  EXPECT_EQ(logged.find('q'), std::string::npos);
  EXPECT_TRUE(logged.ends_with("... (" + std::to_string(reply.size()) + " bytes)")) << logged;
}

}  // namespace
}  // namespace krel
