// The styled and compact writers, which repair broken UTF-8 before the library writes it.

#include <string_view>
#include <utility>
#include <vector>

#include "common/json.h"
#include "common/jsonvalue.h"
#include "common/text.h"

namespace lvrx {
namespace {

// The builders are never destroyed, since threads still use them while the process exits.
const Json::StreamWriterBuilder& styledBuilder() {
  static const auto* const builder = new Json::StreamWriterBuilder;
  return *builder;
}

const Json::StreamWriterBuilder& compactBuilder() {
  static const auto* const builder = [] {
    auto* compact = new Json::StreamWriterBuilder;
    (*compact)["commentStyle"] = "None";
    (*compact)["indentation"] = "";
    return compact;
  }();
  return *builder;
}

bool hasComments(const Json::Value& value) {
  return value.hasComment(Json::commentBefore) || value.hasComment(Json::commentAfterOnSameLine) ||
         value.hasComment(Json::commentAfter);
}

std::string_view textOf(const Json::Value& value) {
  const char* begin = nullptr;
  const char* end = nullptr;
  value.getString(&begin, &end);
  return {begin, static_cast<size_t>(end - begin)};
}

bool hasBrokenText(const Json::Value& value) {
  if (value.isString()) return !isValidUtf8(textOf(value));
  if (!isContainer(value)) return false;
  for (auto item = value.begin(), end = value.end(); item != end; ++item) {
    if (value.isObject() && !isValidUtf8(item.name())) return true;
    if (hasBrokenText(*item)) return true;
  }
  return false;
}

// The repair of a member name that is not well-formed UTF-8, made unique in `object` by further
// U+FFFD: two names may repair to the same text, or to one that the object has already.
std::string repairedName(const Json::Value& object, std::string_view name) {
  constexpr std::string_view kReplacement = "\uFFFD";
  std::string repaired = toValidUtf8(name);
  while (hasMember(object, repaired)) repaired += kReplacement;
  return repaired;
}

// Repairs every text and member name in place, keeping comments. Names that were well-formed stay
// as they are; no member is lost.
void repairTexts(Json::Value& value) {
  if (value.isString()) {
    if (isValidUtf8(textOf(value))) return;
    Json::Value repaired(toValidUtf8(textOf(value)));
    value.swapPayload(repaired);
    return;
  }
  if (value.isArray()) {
    for (Json::Value& item : value) repairTexts(item);
    return;
  }
  if (!value.isObject()) return;
  std::vector<std::string> broken;
  for (const std::string& name : value.getMemberNames()) {
    if (isValidUtf8(name)) {
      repairTexts(value[name]);
    } else {
      broken.push_back(name);
    }
  }
  for (const std::string& name : broken) {
    Json::Value moved;
    value.removeMember(name, &moved);
    repairTexts(moved);
    value[repairedName(value, name)] = std::move(moved);
  }
}

// What the library writes of `value`, its texts repaired first where they need it.
std::string writeRepaired(const Json::StreamWriterBuilder& builder, const Json::Value& value) {
  if (!hasBrokenText(value)) return Json::writeString(builder, value);
  Json::Value repaired = value;
  repairTexts(repaired);
  return Json::writeString(builder, repaired);
}

// jsoncpp's text of a scalar, or false for a container.
bool appendStyledScalar(const Json::Value& value, std::string& out) {
  switch (value.type()) {
    case Json::nullValue:
      out += "null";
      return true;
    case Json::intValue:
      out += Json::valueToString(value.asLargestInt());
      return true;
    case Json::uintValue:
      out += Json::valueToString(value.asLargestUInt());
      return true;
    case Json::realValue:
      out += Json::valueToString(value.asDouble());
      return true;
    case Json::booleanValue:
      out += Json::valueToString(value.asBool());
      return true;
    case Json::stringValue:
      appendJsonString(textOf(value), out);
      return true;
    default:
      return false;
  }
}

// The styled writer's text of a non-empty object of scalars without comments, such as a database
// row, written without its stream and member lookups, at `depth` levels. False for any other
// value, with `out` unchanged.
bool appendStyledFlatObject(const Json::Value& value, int depth, std::string& out) {
  if (!value.isObject() || value.empty() || hasComments(value)) return false;
  const size_t start = out.size();
  const std::string indent(depth, '\t');
  const std::string separator = ",\n" + indent + "\t";
  out += '{';
  for (auto member = value.begin(), end = value.end(); member != end; ++member) {
    out.append(member == value.begin() ? std::string_view(separator).substr(1) : separator);
    const char* nameEnd = nullptr;
    const char* name = member.memberName(&nameEnd);
    const std::string_view nameText(name, static_cast<size_t>(nameEnd - name));
    // A repaired name may be another member's; the general writer keeps them apart.
    if (hasComments(*member) || !isValidUtf8(nameText)) break;
    appendJsonString(nameText, out);
    out += " : ";
    if (!appendStyledScalar(*member, out)) break;
    if (std::next(member) == end) return out.append("\n").append(indent).append("}"), true;
  }
  out.resize(start);
  return false;
}

}  // namespace

std::string styledJson(const Json::Value& value) {
  std::string text = value.hasComment(Json::commentBefore) ? "\n" : "";
  appendStyledJson(value, 0, text);
  text += '\n';
  return text;  // Not the reference that append() gives, which would be copied.
}

void appendStyledJson(const Json::Value& value, int depth, std::string& out) {
  if (appendStyledFlatObject(value, depth, out)) return;
  if (!isContainer(value) && !hasComments(value) && appendStyledScalar(value, out)) return;
  const std::string text = writeRepaired(styledBuilder(), value);
  const std::string lineBreak = "\n" + std::string(depth, '\t');
  for (size_t begin = 0;;) {
    const size_t end = text.find('\n', begin);
    out.append(text, begin, end - begin);
    if (end == std::string::npos) return;
    out += lineBreak;
    begin = end + 1;
  }
}

std::string jsonToString(const Json::Value& value) {
  std::string text;
  appendStyledJson(value, 0, text);
  return text;
}

std::string writeCompactJson(const Json::Value& value) {
  return writeRepaired(compactBuilder(), value);
}

std::string jsonToCompactText(const Json::Value& value) {
  return isContainer(value) ? writeCompactJson(value) : "";
}

}  // namespace lvrx
