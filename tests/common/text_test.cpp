#include "common/text.h"

#include <gmock/gmock.h>

#include "common/ids.h"

namespace lvrx {
namespace {

using testing::ElementsAre;

TEST(Text, Numbers) {
  EXPECT_EQ(toInt(" 42x"), 42);
  EXPECT_EQ(toInt("abc"), 0);
  EXPECT_EQ(toInt("9000000000"), 2147483647);
  EXPECT_EQ(toInt64("-9000000000"), -9000000000);
  EXPECT_EQ(toDouble(" 2.5e3x"), 2500);
  EXPECT_EQ(doubleToString(3.14159265), "3.14159");
  EXPECT_EQ(doubleToString(2500000), "2.5e+06");
  EXPECT_EQ(stringHash("ab"), 3105);
  EXPECT_EQ(stringHash("\xE4"), -28);
  EXPECT_EQ(stringHash("polygenelubricants"), INT32_MIN);
}

TEST(Text, CuttingAndJoining) {
  EXPECT_THAT(splitString("", ','), ElementsAre());
  EXPECT_THAT(splitString(",a,,b,", ','), ElementsAre("", "a", "", "b"));
  std::vector<std::string> pieces{"kept"};
  splitOnString("--a----b", "--", pieces);
  EXPECT_EQ(joinStrings(pieces, "|"), "kept||a||b");

  EXPECT_EQ(replaceAll("aaa", "a", "ba"), "bababa");
  EXPECT_EQ(replaceAll("aaa", "", "b"), "aaa");
  EXPECT_EQ(substringAfter("a/b/c", "/", false), "b/c");
  EXPECT_EQ(substringAfter("a/b/c", "/", true), "c");
  EXPECT_EQ(substringAfter("a/b/c", "#", true), "");
  EXPECT_EQ(trimString("  a b \t\r\n"), "a b");
  EXPECT_EQ(trimString(" \t"), "");
  EXPECT_EQ(toLower("Az@[É"), "az@[É");
  EXPECT_EQ(formatString("%5000d", 1).size(), 1023);
}

TEST(Ids, SessionIds) {
  EXPECT_EQ(makeSessionId("me", "you"), "me:you");
  EXPECT_EQ(makeSessionId("me", ""), "");
  EXPECT_EQ(sessionOwner("a:b:c"), "a");
  EXPECT_EQ(sessionPeer("a:b:c"), "b:c");
  EXPECT_EQ(sessionOwner("me"), "");
  EXPECT_EQ(sessionPeer("me"), "");
}

TEST(Ids, RandomValuesKeepTheirForm) {
  std::set<std::string> guids;
  for (int i = 0; i < 100; ++i) {
    const auto [guid, isNew] = guids.insert(createGuid());
    EXPECT_TRUE(isNew);
    EXPECT_THAT(*guid, testing::MatchesRegex("[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}"));
    EXPECT_LE(randomInt(INT32_MAX), 32767);
    EXPECT_THAT(randomInt(2), testing::AnyOf(0, 1));
  }
}

}  // namespace
}  // namespace lvrx
