/*
 * Checks how strictly Params parses text and reads its members. A getter gives its default, or an
 * empty result, when a member is missing or of another type, and list getters skip single elements
 * that do not fit.
 */
#include "adapterbiz/params.h"

#include <gmock/gmock.h>

namespace lvrx {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The object counts as the first level, so nested(3) is {"a":[[]]}. depth must be at least 1, or
// the subtraction wraps around.
std::string nested(size_t depth) {
  return R"({"a":)" + std::string(depth - 1, '[') + std::string(depth - 1, ']') + "}";
}

TEST(Params, TakesOnlyStrictObjectsOfBoundedDepth) {
  for (const char* text :
       {"", "[]", "7", "null", "{", "{} x", R"({"a":1,})", "{'a':1}", "/**/{}", R"({"a":01})",
        R"({"a":1e400})", R"({"a":0.00000000000000001e-2147483639})"}) {
    EXPECT_FALSE(Params::parse(text)) << text;
  }
  EXPECT_EQ(Params::parse(nested(Params::kMaxDepth))->toCompactText(), nested(Params::kMaxDepth));
  EXPECT_FALSE(Params::parse(nested(Params::kMaxDepth + 1)));
  EXPECT_FALSE(Params::parse(std::string(1'000'000, '[')));
}

TEST(Params, ConvertsNothing) {
  const Params params = *Params::parse(R"({"int":-5, "fraction":7.0, "exponent":1e3, "text":"7",
      "bool":true, "big":2147483648, "huge":9223372036854775808, "nul":"a\u0000b"})");
  // Even 7.0 is no integer here, and 2147483648 is one more than an int holds, though the 64-bit
  // getter takes it below.
  for (const char* name : {"fraction", "exponent", "text", "bool", "big", "huge", "missing"}) {
    EXPECT_EQ(params.getIntParam(name, -1), -1) << name;
    EXPECT_FALSE(params.getFlagParam(name)) << name;
  }
  EXPECT_EQ(params.getIntParam("int"), -5);
  EXPECT_EQ(params.getInt64Param("big"), 2147483648);
  EXPECT_EQ(params.getInt64Param("huge", 1), 1);
  EXPECT_EQ(params.getStringParam("int", "default"), "default");
  EXPECT_EQ(params.getStringParam("nul"), "a");
  EXPECT_TRUE(params.getBoolParam("bool"));
  EXPECT_FALSE(params.getBoolParam("int"));
  EXPECT_EQ(params.getSectionStringParam("text", "a", "default"), "default");
}

TEST(Params, SkipsElementsOfAnotherType) {
  const Params params = *Params::parse(R"({"list":["b",3,"a",1.5,{"k":1},"b",1,3], "text":"a"})");
  EXPECT_THAT(params.getStringArrayParam("list"), ElementsAre("b", "a", "b"));
  EXPECT_THAT(params.getStringSetParam("list"), ElementsAre("a", "b"));
  EXPECT_THAT(params.getIntSetParam("list"), ElementsAre(1, 3));
  EXPECT_EQ(params.getObjectArrayParam("list").size(), 1);
  EXPECT_THAT(params.getStringArrayParam("text"), IsEmpty());
}

TEST(Params, AnInnerObjectOutlivesItsRootAndIsWrittenBackAsGiven) {
  const std::string inner = R"({"z":"你好","a":[0.9868011474609375,18446744073709551615,null]})";
  // The parsed root is a temporary that is gone after this statement, so the inner object has to
  // keep its data alive itself.
  const Params object = *Params::parse(R"({"inner":)" + inner + "}")->findObject("inner");
  EXPECT_EQ(object.toCompactText(), inner);
}

}  // namespace
}  // namespace lvrx
