/*
 * Converts log actions between typed values and their stored JSON. `formatValue` and `parseValue`
 * handle one value each way; one constructor parses the body into `values`, another builds the
 * body from `values`, and the one for pairs delegates to the latter.
 */
#include "chat/db/tlogaction.h"

#include <cerrno>
#include <cstdlib>

#include "common/json.h"
#include "common/text.h"

namespace lvrx {
namespace {

using Type = TLogValue::Type;

constexpr size_t kPrefixLength = 2;  // The type's letter and "_".

std::string valueText(const TLogValue& value) {
  switch (value.type) {
    case Type::Bool:
      return value.boolValue ? "1" : "0";
    case Type::Int:
      return intToString(value.intValue);
    case Type::Long:
      return int64ToString(value.longValue);
    case Type::Double:
      return doubleToString(value.doubleValue);
    case Type::String:
      return value.stringValue;
    default:
      return {};
  }
}

TLogValue parseInteger(Type type, const std::string& text) {
  // `strtoll` sets errno on overflow but does not clear it on success, so an ERANGE left by an
  // earlier call would reject a good number.
  errno = 0;
  const int64_t number = std::strtoll(text.c_str(), nullptr, 10);
  if (errno == ERANGE) return {};
  if (type == Type::Long) return {.type = type, .longValue = number};
  // "L_3000000000" has returned its number above, while "I_3000000000" does not fit an int and
  // becomes Unset. A Bool has to pass the same test.
  if (!std::in_range<int>(number)) return {};
  if (type == Type::Int) return {.type = type, .intValue = static_cast<int>(number)};
  return {.type = type, .boolValue = number != 0};
}

TLogValue parseDouble(const std::string& text) {
  errno = 0;
  const double number = std::strtod(text.c_str(), nullptr);
  if (errno == ERANGE) return {};
  return {.type = Type::Double, .doubleValue = number};
}

}  // namespace

TLogAction::TLogAction(int type, std::string key, std::string body)
    : type(type), key(std::move(key)), body(std::move(body)) {
  // The parameter of the same name was moved from, so the member is read.
  const Json::Value object = parseJsonOrNull(this->body);
  if (!object.isObject()) return;
  for (const std::string& name : object.getMemberNames()) {
    values[name] = parseValue(readString(object, name));
  }
}

TLogAction::TLogAction(int type, std::string key, Values values)
    : type(type), key(std::move(key)), values(std::move(values)) {
  Json::Value object(Json::objectValue);
  for (const auto& [name, value] : this->values) object[name] = formatValue(value);
  body = styledJson(object);
}

TLogAction::TLogAction(int type, std::string key,
                       const std::vector<std::pair<std::string, TLogValue>>& pairs)
    : TLogAction(type, std::move(key), Values(pairs.begin(), pairs.end())) {}

std::string TLogAction::formatValue(const TLogValue& value) {
  // Braces make a string of two characters, "I_" for an Int; parentheses would take the letter as
  // a count and give 73 underscores.
  return std::string{static_cast<char>(value.type), '_'} + valueText(value);
}

TLogValue TLogAction::parseValue(std::string_view text) {
  // An empty string is stored as "S_" and so reads back as Unset. The test also keeps `front`
  // below from meeting an empty text.
  if (text.size() <= kPrefixLength) return {};
  const std::string rest(text.substr(kPrefixLength));
  switch (const Type type{text.front()}; type) {
    case Type::Bool:
    case Type::Int:
    case Type::Long:
      return parseInteger(type, rest);
    case Type::Double:
      return parseDouble(rest);
    case Type::String:
      return {.type = type, .stringValue = rest};
    default:
      return {};
  }
}

}  // namespace lvrx
