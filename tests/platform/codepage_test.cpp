#include "platform/codepage.h"

#include <gtest/gtest.h>

namespace lvrx {
namespace {

TEST(CodePage, ConvertsEveryLengthAndReplacesWhatIsMalformed) {
  EXPECT_EQ(utf8ToWide("aé张😀"), L"aé张😀");
  EXPECT_EQ(wideToUtf8(L"aé张😀"), "aé张😀");
  EXPECT_EQ(utf8ToWide(nullptr), L"");
  for (const char* malformed : {"\x80", "\xFF", "\xC0\xAF", "\xE4\xB8", "\xED\xA0\x80"}) {
    EXPECT_EQ(utf8ToWide((std::string(malformed) + "z").c_str()), L"\uFFFDz");
  }
  EXPECT_EQ(wideToUtf8(L"\xD800\x110000"), "\uFFFD\uFFFD");
}

}  // namespace
}  // namespace lvrx
