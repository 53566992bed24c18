/*
 * Checks that the named members of a JSON object can be read as texts or numbers, and stops at the
 * first that cannot, naming it in the error.
 */
#include "chat/codec/membertypes.h"

#include "common/json.h"

namespace lvrx {
namespace {

TError wrongType(std::string_view key, std::string_view type) {
  return {kErrFailed, std::string(key) + " is not convertible to " + std::string(type)};
}

}  // namespace

TError checkMemberTypes(const Json::Value& object, const MemberTypes& types) {
  if (!object.isObject()) return wrongType("value", "an object");
  for (const std::string_view key : types.texts) {
    // jsoncpp's conversion rules apply: the number 7 passes as a text, but the text "7" does not
    // pass as a number.
    if (!member(object, key).isConvertibleTo(Json::stringValue)) return wrongType(key, "a string");
  }
  for (const std::string_view key : types.numbers) {
    if (!member(object, key).isConvertibleTo(Json::realValue)) return wrongType(key, "a number");
  }
  return {};
}

}  // namespace lvrx
