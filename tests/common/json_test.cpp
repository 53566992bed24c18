#include "common/json.h"

#include <gmock/gmock.h>

namespace lvrx {
namespace {

TEST(Json, ParsesOnlyObjectsAndArrays) {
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

TEST(Json, ReadersConvertWhatTheyCanAndFallBackOtherwise) {
  const Json::Value object = parseJsonOrNull(
      R"({"text":"12","big":9000000000,"real":2.9,"null":null,"list":["a",1,{}],"in":{"n":1}})");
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
  EXPECT_THAT(stringsOf(member(object, "list")), testing::ElementsAre("a", "1", ""));
  EXPECT_TRUE(readArray(object, "in").empty());

  for (const char* noObject : {"text", "real", "null", "list", "missing"}) {
    EXPECT_EQ(readString(member(object, noObject), "key", "none"), "none") << noObject;
  }
}

TEST(Json, Writers) {
  const Json::Value value = parseJsonOrNull(R"({"b":1, /* gone */ "a":[]})");
  EXPECT_EQ(jsonToCompactText(value), R"({"a":[],"b":1})");
  EXPECT_EQ(jsonToCompactText("scalar"), "");
  EXPECT_EQ(jsonToString(parseJsonOrNull(R"({"a":1})")), "{\n\t\"a\" : 1\n}");
}

TEST(ServerResult, ReadsCodeMessageAndData) {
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
  }
}

TEST(TError, SuccessCodes) {
  for (int code : {0, 200, 299, 399}) EXPECT_TRUE(TError(code, "").isSuccess()) << code;
  for (int code : {-1, 1, 199, 300, 398, 400}) EXPECT_FALSE(TError(code, "").isSuccess()) << code;
}

}  // namespace
}  // namespace lvrx
