#include "chat/ftsdb/shortenedjson.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <string>

#include "common/json.h"

namespace lvrx {
namespace {

constexpr size_t kKept = 4;

void cutStrings(Json::Value& value) {
  if (value.isString()) value = value.asString().substr(0, kKept);
  for (Json::Value& member : value) cutStrings(member);
}

// What the parse of `json` gives with each string value in its root cut to its first kKept bytes,
// as the index cuts the texts that it keeps.
std::string parsedAndCut(const std::string& json) {
  Json::Value object;
  if (!parseJson(json, object).isSuccess() || !object.isObject()) return "error";
  cutStrings(object);
  return writeCompactJson(object);
}

TEST(ShortenedJson, ParsesAsTheWholeTextWithItsLongStringsCut) {
  // An escape sequence counts as one unit, as does a surrogate pair; other text counts its bytes.
  const std::pair<std::string, std::string> kCases[] = {
      {R"({"text":"abcdefgh"})", R"({"text":"abcd"})"},
      {R"( { "a" : "abcdefgh" , "b":"xyz", "c" :"0123456789"} tail)",
       R"( { "a" : "abcd" , "b":"xyz", "c" :"0123"} tail)"},
      {R"({"t":"a\"\\\n\u00e9\ud83d\ude00bcd"})", R"({"t":"a\"\\\n"})"},
      {R"({"t":"\ud83d\ude00\u00e9\t\/zz"})", R"({"t":"\ud83d\ude00\u00e9\t\/"})"},
      {"{\"t\":\"\xc3\xa9\xc3\xa9\xc3\xa9xyz\"}", "{\"t\":\"\xc3\xa9\xc3\xa9\"}"},
      // Nested strings are cut too; names and what follows the root stay whole.
      {R"({"longname":{"inner":"abcdefgh"},"l":["abcdefgh",["x","abcdefgh"]],"v":"abcdefgh"} "abcdefgh")",
       R"({"longname":{"inner":"abcd"},"l":["abcd",["x","abcd"]],"v":"abcd"} "abcdefgh")"},
  };
  for (const auto& [json, expected] : kCases) {
    const std::optional<std::string> shortened = shortenLongTexts(json, kKept);
    ASSERT_TRUE(shortened) << json;
    EXPECT_EQ(*shortened, expected) << json;
    EXPECT_EQ(parsedAndCut(*shortened), parsedAndCut(json)) << json;
  }
}

TEST(ShortenedJson, LeavesAloneWhatACutCouldChange) {
  const std::string kCases[] = {
      R"({"t":"abcd","u":"xyz"})",    // Nothing to cut.
      R"(["abcdefgh"])",              // Not an object.
      R"({"t":"abcdefgh" /* " */})",  // A comment.
      R"({"t":"abcdefgh)",            // A string that does not end.
      R"({"t":"abcdefgh\q"})",        // An escape that does not parse, after the cut.
      R"({"t":"abcdefgh\u12"})",
      R"({"t":"abcdefgh\ud83dxyz"})",  // A high surrogate alone.
      R"({"t":"abcdefgh\ud83d\"})",
  };
  for (const std::string& json : kCases) EXPECT_FALSE(shortenLongTexts(json, kKept)) << json;
}

}  // namespace
}  // namespace lvrx
