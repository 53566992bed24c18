/*
 * Checks conversion between UTF-8 and wide text, and that the narrow conversions pass bytes
 * through up to the first NUL.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace lvrx {
namespace {

TEST(CodePage, ConvertsEveryLengthAndReplacesWhatIsMalformed) {
  EXPECT_EQ(utf8ToWide("aé张😀"), L"aé张😀");
  EXPECT_EQ(wideToUtf8(L"aé张😀"), "aé张😀");
  EXPECT_EQ(utf8ToWide(nullptr), L"");
  // Includes an overlong form, a cut sequence and an encoded surrogate; each becomes one
  // replacement character and the "z" survives.
  for (const char* malformed : {"\x80", "\xFF", "\xC0\xAF", "\xE4\xB8", "\xED\xA0\x80"}) {
    EXPECT_EQ(utf8ToWide((std::string(malformed) + "z").c_str()), L"\uFFFDz");
  }
  EXPECT_EQ(wideToUtf8(L"\xD800\x110000"), "\uFFFD\uFFFD");
}

TEST(CodePage, NarrowConversionsKeepTheBytesUpToTheFirstNul) {
  using namespace std::string_literals;
  for (const auto convert : {utf8ToAnsi, ansiToUtf8, utf8ToLocal, localToUtf8}) {
    EXPECT_EQ(convert("a\xE9\xFF"s), "a\xE9\xFF");
    EXPECT_EQ(convert("ab\0cd"s), "ab");
    EXPECT_EQ(convert("\0x"s), "");
  }
}

}  // namespace
}  // namespace lvrx
