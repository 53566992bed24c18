/*
 * Checks the text helpers with fixed inputs and outputs: reading and printing numbers, hashing,
 * cutting, joining, replacing and repairing UTF-8. The identifier helpers follow: session ids are
 * built and taken apart, and random values are checked for their form, as their content cannot be
 * foretold.
 */
#include "common/text.h"

#include <gmock/gmock.h>

#include "common/ids.h"

namespace lvrx {
namespace {

using testing::ElementsAre;

TEST(Text, Numbers) {
  EXPECT_EQ(toInt(" 42x"), 42);
  EXPECT_EQ(toInt("abc"), 0);
  // Values that do not fit stop at the limit instead of wrapping.
  EXPECT_EQ(toInt("9000000000"), 2147483647);
  EXPECT_EQ(toInt64("-9000000000"), -9000000000);
  EXPECT_EQ(toDouble(" 2.5e3x"), 2500);
  EXPECT_EQ(doubleToString(3.14159265), "3.14159");
  EXPECT_EQ(doubleToString(2500000), "2.5e+06");
  // Each step is hash * 31 + byte: 97 * 31 + 98 = 3105. Bytes count as signed, so E4 is -28, and
  // the sum has to wrap at 32 bits to reach INT32_MIN.
  EXPECT_EQ(stringHash("ab"), 3105);
  EXPECT_EQ(stringHash("\xE4"), -28);
  EXPECT_EQ(stringHash("polygenelubricants"), INT32_MIN);
}

TEST(Text, CuttingAndJoining) {
  EXPECT_THAT(splitString("", ','), ElementsAre());
  // Empty pieces stay, except the one after a final separator.
  EXPECT_THAT(splitString(",a,,b,", ','), ElementsAre("", "a", "", "b"));
  std::vector<std::string> pieces{"kept"};
  splitOnString("--a----b", "--", pieces);
  EXPECT_EQ(joinStrings(pieces, "|"), "kept||a||b");

  // The inserted text is not searched again, or its own "a" would be replaced without end.
  EXPECT_EQ(replaceAll("aaa", "a", "ba"), "bababa");
  EXPECT_EQ(replaceAll("aaa", "", "b"), "aaa");
  // The flag picks the last separator instead of the first.
  EXPECT_EQ(substringAfter("a/b/c", "/", false), "b/c");
  EXPECT_EQ(substringAfter("a/b/c", "/", true), "c");
  EXPECT_EQ(substringAfter("a/b/c", "#", true), "");
  EXPECT_EQ(trimString("  a b \t\r\n"), "a b");
  EXPECT_EQ(trimString(" \t"), "");
  // '@' and '[' border the range A to Z, and letters outside ASCII keep their case.
  EXPECT_EQ(toLower("Az@[É"), "az@[É");
  EXPECT_EQ(formatString("%5000d", 1).size(), 1023);
}

// Each byte outside the well-formed sequences of the Unicode standard becomes U+FFFD.
TEST(Text, RepairsBrokenUtf8ByteByByte) {
  using namespace std::string_literals;
  // Holds both neighbours of the surrogate range, U+D7FF and U+E000, and the first and last
  // four-byte characters. The s suffix keeps the NUL in the string.
  const std::string kValid =
      "a\0\x7f \u00e7 \u0800 \u20ac \ud7ff \ue000 \U00010000 \U0001f600 \U0010ffff"s;
  const std::string r = "\uFFFD";
  const auto times = [&r](int count) {
    std::string text;
    while (count-- > 0) text += r;
    return text;
  };
  const struct {
    const char* why;
    std::string text;
    std::string repaired;
  } kCases[] = {
      {"lone continuation", "a\x80z", "a" + r + "z"},
      {"unfinished before a letter", "bad\xC3good", "bad" + r + "good"},
      {"unfinished at the end", "end\xC3", "end" + r},
      {"three of four", "\xF0\x9F\x98.", times(3) + "."},
      {"overlong", "\xC0\xAF\xC1\xBF\xE0\x9F\xBF\xF0\x8F\xBF\xBF", times(11)},
      {"surrogate", "\xED\xA0\x80", times(3)},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80\xF5\xFF", times(6)},
  };
  EXPECT_TRUE(isValidUtf8(kValid));
  EXPECT_EQ(toValidUtf8(kValid), kValid);
  for (const auto& [why, text, repaired] : kCases) {
    EXPECT_FALSE(isValidUtf8(text)) << why;
    EXPECT_EQ(toValidUtf8(text), repaired) << why;
    // Valid text on both sides shows that the repair takes nothing from its neighbours.
    EXPECT_EQ(toValidUtf8(kValid + text + kValid), kValid + repaired + kValid) << why;
    EXPECT_TRUE(isValidUtf8(repaired)) << why;
  }
}

TEST(Ids, SessionIds) {
  EXPECT_EQ(makeSessionId("me", "you"), "me:you");
  EXPECT_EQ(makeSessionId("me", ""), "");
  EXPECT_EQ(sessionOwner("a:b:c"), "a");
  // The first colon divides, so a peer may contain colons itself.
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
    // The bound is exclusive, and however large it is, no value goes above 32767.
    EXPECT_LE(randomInt(INT32_MAX), 32767);
    EXPECT_THAT(randomInt(2), testing::AnyOf(0, 1));
  }
}

}  // namespace
}  // namespace lvrx
