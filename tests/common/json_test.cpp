/*
 * Holds the JSON helpers to literal texts and to JsonCpp's own output. A text goes through a parse
 * helper into a Json::Value, and from there to the lenient field readers, to the writers, or to
 * the functions that make a TError of a server's reply. For the writers, the expected text often
 * comes from the library or from the same value built out of repaired text. The cases share no
 * state.
 */
#include "common/json.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace lvrx {
namespace {

TEST(Json, ParsesOnlyObjectsAndArrays) {
  // A text that cannot be parsed gives a message; a well-formed scalar such as 7 is refused with
  // code 4 and none. What follows the root is ignored. The 100000 open brackets nest too deep and
  // have to end as an error result, not as an exception or an exhausted stack.
  const struct {
    std::string text;
    int code;
    bool hasMessage;
  } kCases[] = {
      {"[]", 0, false},    {"{} trailing", 0, false},
      {"7", 4, false},     {"/* comment */ {}", 0, false},
      {"{", 4, true},      {"", 4, true},
      {"\"a\"", 4, false}, {std::string(100000, '['), 4, true},
  };
  for (const auto& [text, code, hasMessage] : kCases) {
    SCOPED_TRACE(text.substr(0, 20));
    Json::Value value;
    const TError result = parseJson(text, value);
    EXPECT_EQ(result.code, code);
    EXPECT_EQ(!result.desc.empty(), hasMessage);
    EXPECT_EQ(parseJsonOrNull(text).isNull(), code != 0);
  }
}

TEST(Json, ReadsNumbersBeyondADoubleAsTheirText) {
  // The largest double is about 1.8e308, so 309 nines lie beyond it and stay text, while 308 of
  // them fit and are written as 1e+308. 1e-400 is too small instead of too large and becomes 0.0.
  const std::string nines(309, '9');
  const std::pair<std::string, std::string> kCases[] = {
      {R"({"n":1e309,"text":"a"})", R"({"n":"1e309","text":"a"})"},
      {R"([-1e400, 1E+999, 2.5e308])", R"(["-1e400","1E+999","2.5e308"])"},
      {"[" + nines + "]", "[\"" + nines + "\"]"},
      {"[" + nines.substr(1) + ", 1e-400, 1e308]", "[1e+308,0.0,1e+308]"},
      // Strings and comments keep what looks like a number; and what no JSON is stays refused.
      {R"({"s":"1e309 \" 1e309", /* 1e309 */ "n":1e309} // 1e309)",
       R"({"n":"1e309","s":"1e309 \" 1e309"})"},
      {"[1e309, 1e309e1]", "error"},
      {"[01e309]", "error"},
  };
  for (const auto& [text, expected] : kCases) {
    Json::Value value;
    const bool parsed = parseJson(text, value).isSuccess();
    EXPECT_EQ(parsed ? writeCompactJson(value) : "error", expected) << text.substr(0, 40);
  }
}

TEST(Json, ReadersConvertWhatTheyCanAndFallBackOtherwise) {
  const Json::Value object = parseJsonOrNull(
      R"({"text":"12","big":9000000000,"real":2.9,"null":null,"list":["a",1,{}],"in":{"n":1}})");
  // A string is not read as a number even if it spells one, and 9000000000 does not fit an int;
  // both give the fallback. A null that is present counts as 0 instead, and 2.9 loses its
  // fraction.
  EXPECT_EQ(readInt(object, "text", -1), -1);
  EXPECT_EQ(readInt(object, "big", -1), -1);
  EXPECT_EQ(readInt(object, "missing", -1), -1);
  EXPECT_EQ(readInt(object, "null", -1), 0);
  EXPECT_EQ(readInt(object, "real"), 2);
  EXPECT_EQ(readInt64(object, "big"), 9000000000);
  EXPECT_EQ(readString(object, "big"), "9000000000");
  EXPECT_EQ(readString(object, "list", "none"), "none");
  EXPECT_TRUE(readBool(member(object, "in"), "n"));
  EXPECT_TRUE(hasMember(object, "null"));
  // The empty object has no text form but keeps its place as an empty string, so positions still
  // match the array.
  EXPECT_THAT(stringsOf(member(object, "list")), testing::ElementsAre("a", "1", ""));
  EXPECT_TRUE(readArray(object, "in").empty());

  // Looking for a member in something that is no object must lead to the fallback, so that chained
  // lookups need no check in between.
  for (const char* noObject : {"text", "real", "null", "list", "missing"}) {
    EXPECT_EQ(readString(member(object, noObject), "key", "none"), "none") << noObject;
  }
}

TEST(Json, Writers) {
  const Json::Value value = parseJsonOrNull(R"({"b":1, /* gone */ "a":[]})");
  // Json::Value orders members by name, so "a" comes first although the text starts with "b".
  EXPECT_EQ(jsonToCompactText(value), R"({"a":[],"b":1})");
  EXPECT_EQ(jsonToCompactText("scalar"), "");
  EXPECT_EQ(jsonToString(parseJsonOrNull(R"({"a":1})")), "{\n\t\"a\" : 1\n}");
}

// Rows are written by a shortcut: it must give the library's styled text to the byte.
TEST(Json, StyledTextIsTheLibrarys) {
  const auto library = [](const Json::Value& value) {
    return Json::writeString(Json::StreamWriterBuilder(), value);
  };
  Json::Value row(Json::objectValue);
  // The smallest int64 is put together from two parts, as its digits without the sign exceed the
  // type.
  row["int"] = Json::Int64{-9223372036854775807 - 1};
  row["uint"] = Json::UInt64{18446744073709551615U};
  row["reals"] = 0.1;
  row["whole"] = 3.0;
  row["huge"] = 1e300;
  row["nan"] = std::nan("");
  row["infinite"] = -std::numeric_limits<double>::infinity();
  row["bool"] = false;
  row["null"] = Json::Value();
  row["empty"] = "";
  row["plain"] = " !#$%&'()*+,-./09:;<=>?@AZ[]^_`az{|}~";
  row["escapes"] = "\"quote\" \\ /\b\f\n\r\t\x01\x1f\x7f";
  row["unicode"] = "\u00e9 \u4e2d \U0001f600 \U0010ffff \x7f";
  row["ünïcode key\t"] = 1;
  row[""] = 2;
  row["Z"] = 3;

  // These leave the flat row of simple values: a NUL inside a string, a nested array, and comments
  // attached to values.
  Json::Value withNul = row;
  withNul["nul"] = std::string("a\0b", 3);
  Json::Value nested = row;
  nested["list"].append(1);
  const std::string commented = R"({"b":1, /* kept */ "a":2 // too
  })";

  for (const Json::Value& value :
       {row, withNul, nested, parseJsonOrNull(commented), Json::Value(Json::objectValue),
        Json::Value(Json::arrayValue), Json::Value("text"), parseJsonOrNull(R"({"one":"1"})")}) {
    EXPECT_EQ(jsonToString(value), library(value));
    EXPECT_EQ(styledJson(value), value.toStyledString());
  }
}

// A text of megabytes is written into the room that was reserved for it, not into a block twice
// its size that is filled while the first is still held.
TEST(Json, LargeTextsAreWrittenIntoTheRoomReservedForThem) {
  const std::string text = "\"quoted\" " + std::string(4 << 20, 'x');
  std::string event;
  // Room for the text, a sixteenth more and 64 bytes, or about 4 MiB plus 256 KiB. Only the two
  // quotes need a backslash, so the record fits without growing.
  event.reserve(text.size() + text.size() / 16 + 64);
  const size_t room = event.capacity();
  StyledMember members[] = {{"funcID", std::string_view("onRecvMsg")}, {"response", text}};
  ASSERT_TRUE(appendStyledMembers(members, 0, event));
  EXPECT_EQ(event.capacity(), room);
}

// The library takes the byte after a broken one with it, and at the end of a text the quote. Every
// writer gives the library's text of the repaired value instead, whatever the shape around it.
TEST(Json, BrokenUtf8IsRepairedByEveryWriter) {
  // Three kinds of damage: a lead byte before a letter, a lone continuation byte, and a lead byte
  // at the very end. The g after the first must survive, as it is no part of the broken sequence.
  const std::string broken = "bad\xC3good \x80 end\xC3";
  const std::string repaired = "bad\uFFFDgood \uFFFD end\uFFFD";
  // Builds the same four shapes from either text, which serves as value and as name in the first
  // two; the repaired text yields the expected values.
  const auto shapes = [](const std::string& text) {
    Json::Value flat(Json::objectValue);
    flat["text"] = text;
    flat[text] = 1;
    Json::Value nested = flat;
    nested["list"].append(text);
    Json::Value commented = parseJsonOrNull("{\"a\" : 1 // note\n}");
    commented["b"] = text;
    return std::vector<Json::Value>{flat, nested, commented, Json::Value(text)};
  };
  const std::vector<Json::Value> values = shapes(broken);
  const std::vector<Json::Value> expected = shapes(repaired);
  for (size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(styledJson(values[i]), expected[i].toStyledString());
    EXPECT_EQ(jsonToString(values[i]), jsonToString(expected[i]));
    EXPECT_EQ(writeCompactJson(values[i]), writeCompactJson(expected[i]));
  }
  std::string quoted;
  appendJsonString(broken, quoted);
  EXPECT_EQ(quoted, R"("bad\ufffdgood \ufffd end\ufffd")");
}

// "a\x80" and "a\xFF" both repair to "a\uFFFD", which the object has too: each writer keeps all
// three members, a well-formed name as it was, in a flat object and deeper down.
TEST(Json, RepairedNamesLoseNoMember) {
  Json::Value flat(Json::objectValue);
  flat["a\x80"] = 1;
  flat["a\xFF"] = 2;
  flat["a\uFFFD"] = 3;
  Json::Value nested(Json::objectValue);
  nested["inner"] = flat;
  nested["list"].append(flat);
  // Which names the two repaired members get is left open. Their values are sorted because the
  // order depends on those names, but the well-formed name must still lead to 3.
  const auto kept = [](const Json::Value& object) {
    std::vector<int> values;
    for (const Json::Value& member : object) values.push_back(member.asInt());
    std::ranges::sort(values);
    return values == std::vector{1, 2, 3} && object["a\uFFFD"] == 3;
  };
  for (const std::string& text : {styledJson(flat), writeCompactJson(flat)}) {
    EXPECT_TRUE(kept(parseJsonOrNull(text))) << text;
  }
  for (const std::string& text : {styledJson(nested), writeCompactJson(nested)}) {
    const Json::Value parsed = parseJsonOrNull(text);
    EXPECT_TRUE(kept(parsed["inner"]) && kept(parsed["list"][0])) << text;
  }

  // Records written member by member: such names are left to the general writer.
  std::vector<StyledMember> members{
      {"a\x80", int64_t{1}}, {"a\xFF", int64_t{2}}, {"a\uFFFD", int64_t{3}}};
  std::string text;
  // The refusal leaves the output empty, so a caller can turn to styledJson with the same members.
  EXPECT_FALSE(appendStyledMembers(members, 0, text));
  EXPECT_EQ(text, "");
  EXPECT_TRUE(kept(parseJsonOrNull(styledJson(toJsonObject(members)))));
}

TEST(ServerResult, ReadsCodeMessageAndData) {
  // Codes in the 200s become 0, 399 and 404 pass through, and one that is no whole number becomes
  // 400. 4294967496 is 2^32 + 200 and would look like 200 if cut to 32 bits. With requireData set,
  // a reply in the 200s fails with 4 if its data is missing or a mere string; 399 is reported
  // without that check.
  const struct {
    const char* reply;
    bool requireData;
    int code;
    const char* desc = "";
    const char* data = "";
  } kCases[] = {
      {R"({"code":200,"message":"ok","data":{"b":1,"a":[1]}})", true, 0, "ok",
       R"({"a":[1],"b":1})"},
      {R"({"code":" +201x","message":true})", false, 0, "true"},
      {R"({"code":"201"})", true, 4, "can not find 'data' field"},
      {R"({"code":200,"data":"x"})", true, 4, "can not find 'data' field"},
      {R"({"code":299,"data":"x"})", false, 0, "", R"("x")"},
      {R"({"code":404,"message":{},"data":null})", true, 404, "", "null"},
      {R"({"code":399})", true, 399},
      {R"({"code":200.0})", false, 0},
      {R"({"code":200.5})", false, 400},
      {R"({"code":true})", false, 400},
      {R"({"code":""})", false, 400},
      {R"({"code":"error"})", false, 400},
      {R"({"code":"4294967496"})", false, 400},
      {R"({"message":"only"})", false, 400, "only"},
      {"[200]", false, 400},
  };
  for (const auto& [reply, requireData, code, desc, data] : kCases) {
    const TError result = parseServerResult(parseJsonOrNull(reply), requireData);
    EXPECT_THAT(std::tie(result.code, result.desc, result.data),
                testing::FieldsAre(code, desc, data))
        << reply;
    const TError status = parseServerStatus(parseJsonOrNull(reply), requireData);
    EXPECT_THAT(std::tie(status.code, status.desc, status.data), testing::FieldsAre(code, desc, ""))
        << reply;
  }
}

TEST(TError, SuccessCodes) {
  // Success is 0, the 200s and 399 by itself: the neighbours 199, 300, 398 and 400 fail.
  for (int code : {0, 200, 299, 399}) EXPECT_TRUE(TError(code, "").isSuccess()) << code;
  for (int code : {-1, 1, 199, 300, 398, 400}) EXPECT_FALSE(TError(code, "").isSuccess()) << code;
}

}  // namespace
}  // namespace lvrx
