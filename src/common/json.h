#pragma once

#include <json/json.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common/terror.h"

// jsoncpp throws when a value has another type than its reader expects. Nothing here does, so all
// JSON that comes from outside is read through these functions.
namespace lvrx {

// Code 0 when `text` is an object or an array, else code 4 with the reader's message (empty for a
// well-formed scalar). Comments are accepted and text behind the first value is ignored. A number
// beyond the range of a double is read as the string of its characters.
TError parseJson(std::string_view text, Json::Value& value);

// As parseJson(), but an array is code 4 too.
inline TError parseJsonObject(std::string_view text, Json::Value& value) {
  const TError result = parseJson(text, value);
  return result.isSuccess() && !value.isObject() ? TError(kErrJson, "") : result;
}

// The object or array in `text`; null when there is none.
Json::Value parseJsonOrNull(std::string_view text);

// The writers below give the library's text, except that a text that is not well-formed UTF-8 is
// first repaired by appendValidUtf8(): the library's escaping would take the byte after a broken
// one with it, a closing quote too. A repaired member name that the object has already gets one
// more U+FFFD until it is free, so that no member is lost. All JSON that the engine writes comes
// from these functions.

// `text` quoted and escaped as the library does it, after that repair: printable ASCII stands for
// itself, everything else is an escape, "\u" and four lower-case hex digits where JSON has no
// shorter one, and a pair of them beyond U+FFFF. For writers of their own, of names and values.
void appendJsonString(std::string_view text, std::string& out);

// The form that JavaScript receives: as Json::Value::toStyledString().
std::string styledJson(const Json::Value& value);

// Indented by tabs, without a final line feed (styledJson() adds one).
std::string jsonToString(const Json::Value& value);

// jsonToString() of `value` as it stands `depth` levels deep in a larger styled text: each line
// after the first is indented by that many more tabs.
void appendStyledJson(const Json::Value& value, int depth, std::string& out);

// A text as appendJsonString() writes it, without its quotes: printable ASCII but for the escapes
// \" \\ \b \f \n \r \t. Written as it stands.
struct JsonText {
  std::string_view escaped;
};

// The value of a member of a flat object.
using StyledValue = std::variant<int64_t, uint64_t, bool, std::string_view, JsonText>;

// A member of a flat object, for writing records without building their tree.
struct StyledMember {
  std::string_view name;
  StyledValue value;
};

// The object of these members.
Json::Value toJsonObject(std::span<const StyledMember> members);

// appendStyledJson() of toJsonObject(members), written directly; sorts `members` by name unless
// they are sorted, which is quicker. False, with `out` unchanged, where there are none, a name
// repeats or one is not well-formed UTF-8.
bool appendStyledMembers(std::span<StyledMember> members, int depth, std::string& out);

// Any value without blanks or line breaks.
std::string writeCompactJson(const Json::Value& value);

// As writeCompactJson(), but "" unless `value` is an object or an array.
std::string jsonToCompactText(const Json::Value& value);

// The "code" (2xx becomes 0; 400 when unusable), "message" and "data" of a gateway reply. With
// `requireData`, a success whose "data" is neither object nor array becomes code 4.
TError parseServerResult(const Json::Value& reply, bool requireData = false);
// The same without "data", which the result of parseServerResult() holds as text: a reply can be
// tens of megabytes, and its text several times that while it is written.
TError parseServerStatus(const Json::Value& reply, bool requireData = false);

// False also when `object` is no object.
bool hasMember(const Json::Value& object, std::string_view key);

// Null when the member is missing or `object` is no object, so calls may be nested.
const Json::Value& member(const Json::Value& object, std::string_view key);

// `value` when it is an array, else an empty array.
const Json::Value& elements(const Json::Value& value);

// jsoncpp's own conversions: null gives "", 0 or false, a number or boolean gives its text, a
// fraction is cut off. `fallback` stands in where jsoncpp would throw: a text read as a number, a
// number out of range, an object or an array.
std::string stringOf(const Json::Value& value, std::string_view fallback = {});
int intOf(const Json::Value& value, int fallback = 0);
int64_t int64Of(const Json::Value& value, int64_t fallback = 0);
uint64_t uint64Of(const Json::Value& value, uint64_t fallback = 0);

// The same conversions of a member; `fallback` also when the member is missing.
std::string readString(const Json::Value& object, std::string_view key,
                       std::string_view fallback = {});
// The member's own text, without a copy: valid while `object` is unchanged. Empty unless the member
// is a string. For texts that may be megabytes long.
std::string_view readStringView(const Json::Value& object, std::string_view key);
int readInt(const Json::Value& object, std::string_view key, int fallback = 0);
int64_t readInt64(const Json::Value& object, std::string_view key, int64_t fallback = 0);
uint64_t readUInt64(const Json::Value& object, std::string_view key, uint64_t fallback = 0);
bool readBool(const Json::Value& object, std::string_view key, bool fallback = false);

// The member when it is an array, else an empty array.
const Json::Value& readArray(const Json::Value& object, std::string_view key);

// stringOf() of each element of an array; empty for any other value.
std::vector<std::string> stringsOf(const Json::Value& array);

// An array of the items, also when there are none.
template <typename Range>
Json::Value toJsonArray(const Range& items) {
  Json::Value array(Json::arrayValue);
  for (const auto& item : items) array.append(item);
  return array;
}

// An array of what `convert` makes of each item.
template <typename Range, typename Convert>
Json::Value toJsonArray(const Range& items, Convert convert) {
  Json::Value array(Json::arrayValue);
  for (const auto& item : items) array.append(convert(item));
  return array;
}

}  // namespace lvrx
