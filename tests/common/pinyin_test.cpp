/*
 * Checks the spelling of Chinese text in Latin letters, for UTF-8 input and for GB2312 bytes. The
 * table fixes spacing and the treatment of foreign characters; the other cases sweep a whole range
 * of ideographs, probe the edges of syllable runs and cut off a long text.
 */
#include "common/pinyin.h"

#include <gmock/gmock.h>

#include "common/text.h"
#include "platform/codepage.h"

namespace lvrx {
namespace {

std::string gb2312Spelling(int code) {
  // A code is row * 100 + cell, and each half is raised by 0xA0: 1601 becomes the bytes B0 A1.
  const char bytes[] = {'\xFF', ' ', char(code / 100 + 0xA0), char(code % 100 + 0xA0), '\0'};
  return textToPinyin(bytes);  // The first byte rules UTF-8 out.
}

TEST(Pinyin, SpellsTexts) {
  // UTF-8 gives lower case with spaces, GB2312 gives capitals with an apostrophe after each piece.
  // The last literal is split because the letter a would otherwise continue the hex escape before
  // it.
  const std::pair<const char*, const char*> kCases[] = {
      {"", ""},
      {"Alice", "Alice"},
      {"张三abc", "zhang san abc"},
      {"abc张", "abc zhang"},
      {"1张 三2", "1zhang san2"},
      {"é张", " zhang"},
      {"张😀，三", "zhang san"},
      {"一丁李绿女行长龥丌", "yi ding li lv nv xing chang yu qi"},
      {"张\xE4\xB8", "zhang"},
      {"\xD5\xC5\xC8\xFD"
       "a1\xD5",
       "ZHANG'SAN'a'"},
  };
  for (const auto& [text, pinyin] : kCases) EXPECT_EQ(textToPinyin(text), pinyin) << text;
}

TEST(Pinyin, EveryIdeographHasOneReading) {
  for (wchar_t text[] = {0x4E00, 0}; text[0] <= 0x9FA5; ++text[0]) {
    const std::string pinyin = textToPinyin(wideToUtf8(text));
    ASSERT_TRUE(!pinyin.empty() && std::ranges::all_of(pinyin, islower)) << int{text[0]};
  }
}

TEST(Pinyin, Gb2312Codes) {
  const std::tuple<std::string, int, int> kRuns[] = {
      {"A", 1601, 1602},   {"AI", 1603, 1615},  {"AN", 1616, 1624},   {"ANG", 1625, 1627},
      {"AO", 1628, 1636},  {"BA", 1637, 1654},  {"BENG", 1732, 1737}, {"BI", 1738, 1761},
      {"EN", 2287, 2287},  {"ER", 2288, 2301},  {"FA", 2302, 2309},   {"ZUN", 5580, 5581},
      {"ZUO", 5582, 5589}, {"CHU", 5601, 5601}, {"WU", 5603, 5603},   {"ER", 8660, 8660},
  };
  // The codes just outside a run must spell differently, which pins both of its ends.
  for (const auto& [syllable, first, last] : kRuns) {
    EXPECT_NE(gb2312Spelling(first - 1), syllable + "'");
    EXPECT_EQ(gb2312Spelling(first), syllable + "'");
    EXPECT_EQ(gb2312Spelling(last), syllable + "'");
    EXPECT_NE(gb2312Spelling(last + 1), syllable + "'");
  }
  for (const int code : {101, 1594, 5590, 8801, 9595}) EXPECT_EQ(gb2312Spelling(code), "") << code;
}

TEST(Pinyin, EndsALongTextWithAWholePiece) {
  const std::string pinyin = textToPinyin(replaceAll(std::string(2000, 'x'), "x", "张"));
  // 853 pieces of six bytes ("zhang ") make 5118. All 2000 would take about 12000, so the text is
  // cut, and between pieces.
  EXPECT_EQ(pinyin.size(), 5118);
  EXPECT_TRUE(pinyin.ends_with(" zhang "));
}

}  // namespace
}  // namespace lvrx
