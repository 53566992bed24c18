#include "common/json.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <sstream>
#include <type_traits>
#include <utility>

namespace lvrx {
namespace {

bool isContainer(const Json::Value& value) { return value.isObject() || value.isArray(); }

const Json::Value* findMember(const Json::Value& object, std::string_view key) {
  return object.isObject() ? object.find(key.data(), key.data() + key.size()) : nullptr;
}

template <typename T>
T convert(const Json::Value* value, T fallback) {
  if (!value) return fallback;
  try {
    return value->as<T>();
  } catch (const Json::Exception&) {
    return fallback;
  }
}

// The builders are never destroyed, since threads still use them while the process exits.
const Json::CharReaderBuilder& readerBuilder() {
  static const auto* const builder = new Json::CharReaderBuilder;
  return *builder;
}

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

// jsoncpp's quoted form of `text`, or false when it has a NUL (which its public quoting cannot
// take). Printable ASCII other than quotes and backslashes stands for itself.
bool appendQuoted(std::string_view text, std::string& out) {
  constexpr auto kPlain = [](char c) { return c >= ' ' && c <= '~' && c != '"' && c != '\\'; };
  if (std::ranges::all_of(text, kPlain)) {
    out.append(1, '"').append(text).append(1, '"');
    return true;
  }
  if (text.find('\0') != std::string_view::npos) return false;
  out += Json::valueToQuotedString(std::string(text).c_str());
  return true;
}

// jsoncpp's text of a scalar, or false for a container or a text that it cannot quote.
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
    case Json::stringValue: {
      const char* begin = nullptr;
      const char* end = nullptr;
      value.getString(&begin, &end);
      return appendQuoted({begin, end}, out);
    }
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
    if (hasComments(*member) || !appendQuoted({name, nameEnd}, out)) break;
    out += " : ";
    if (!appendStyledScalar(*member, out)) break;
    if (std::next(member) == end) return out.append("\n").append(indent).append("}"), true;
  }
  out.resize(start);
  return false;
}

Json::Value toJsonValue(const StyledMember& member) {
  return std::visit(
      [](auto value) {
        using Type = decltype(value);
        if constexpr (std::is_same_v<Type, std::string_view>) {
          return Json::Value(value.data(), value.data() + value.size());
        } else if constexpr (std::is_same_v<Type, int64_t>) {
          return Json::Value(Json::Int64{value});
        } else if constexpr (std::is_same_v<Type, uint64_t>) {
          return Json::Value(Json::UInt64{value});
        } else {
          return Json::Value(value);
        }
      },
      member.value);
}

void appendStyledMemberValue(const StyledMember& member, std::string& out) {
  std::visit(
      [&](auto value) {
        if constexpr (std::is_same_v<decltype(value), int64_t>) {
          out += Json::valueToString(Json::LargestInt{value});
        } else if constexpr (std::is_same_v<decltype(value), uint64_t>) {
          out += Json::valueToString(Json::LargestUInt{value});
        } else if constexpr (std::is_same_v<decltype(value), bool>) {
          out += Json::valueToString(value);
        }
      },
      member.value);
}

int replyCode(const Json::Value& code) {
  if (code.isInt()) return code.asInt();
  if (!code.isString()) return kErrBadReply;
  std::istringstream text(code.asString());
  int number = 0;
  return text >> number ? number : kErrBadReply;
}

}  // namespace

TError parseJson(std::string_view text, Json::Value& value) {
  const std::unique_ptr<Json::CharReader> reader(readerBuilder().newCharReader());
  std::string errors;
  try {
    const bool parsed = reader->parse(text.data(), text.data() + text.size(), &value, &errors);
    return {parsed && isContainer(value) ? kOk : kErrJson, std::move(errors)};
  } catch (const Json::Exception& tooDeep) {
    value = Json::Value();
    return {kErrJson, tooDeep.what()};
  }
}

Json::Value parseJsonOrNull(std::string_view text) {
  Json::Value value;
  if (!parseJson(text, value).isSuccess()) return {};
  return value;
}

void appendStyledJson(const Json::Value& value, int depth, std::string& out) {
  if (appendStyledFlatObject(value, depth, out)) return;
  if (!isContainer(value) && !hasComments(value)) {
    const size_t start = out.size();
    if (appendStyledScalar(value, out)) return;
    out.resize(start);
  }
  const std::string text = Json::writeString(styledBuilder(), value);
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

Json::Value toJsonObject(std::span<const StyledMember> members) {
  Json::Value object(Json::objectValue);
  for (const StyledMember& member : members) {
    object[std::string(member.name)] = toJsonValue(member);
  }
  return object;
}

bool appendStyledMembers(std::span<StyledMember> members, int depth, std::string& out) {
  if (!std::ranges::is_sorted(members, {}, &StyledMember::name)) {
    std::ranges::sort(members, {}, &StyledMember::name);
  }
  if (members.empty() ||
      std::ranges::adjacent_find(members, {}, &StyledMember::name) != members.end()) {
    return false;
  }
  const size_t start = out.size();
  const std::string indent(depth, '\t');
  const std::string separator = ",\n" + indent + "\t";
  out += '{';
  for (const StyledMember& member : members) {
    out.append(&member == members.data() ? std::string_view(separator).substr(1) : separator);
    if (!appendQuoted(member.name, out)) break;
    out += " : ";
    if (const auto* text = std::get_if<std::string_view>(&member.value)) {
      if (!appendQuoted(*text, out)) break;
    } else {
      appendStyledMemberValue(member, out);
    }
    if (&member == &members.back()) return out.append("\n").append(indent).append("}"), true;
  }
  out.resize(start);
  return false;
}

std::string writeCompactJson(const Json::Value& value) {
  return Json::writeString(compactBuilder(), value);
}

std::string jsonToCompactText(const Json::Value& value) {
  return isContainer(value) ? writeCompactJson(value) : "";
}

TError parseServerResult(const Json::Value& reply, bool requireData) {
  TError result(replyCode(member(reply, "code")), readString(reply, "message"));
  const Json::Value* data = findMember(reply, "data");
  if (result.code >= kServerOk && result.code <= kLastServerOk) {
    if (requireData && !(data && isContainer(*data))) {
      return {kErrJson, "can not find 'data' field"};
    }
    result.code = kOk;
  }
  if (data) result.data = writeCompactJson(*data);
  return result;
}

bool hasMember(const Json::Value& object, std::string_view key) {
  return findMember(object, key) != nullptr;
}

const Json::Value& member(const Json::Value& object, std::string_view key) {
  const Json::Value* found = findMember(object, key);
  return found ? *found : Json::Value::nullSingleton();
}

const Json::Value& elements(const Json::Value& value) {
  static const auto* const none = new Json::Value(Json::arrayValue);
  return value.isArray() ? value : *none;
}

std::string stringOf(const Json::Value& value, std::string_view fallback) {
  return convert(&value, std::string(fallback));
}

int intOf(const Json::Value& value, int fallback) { return convert(&value, fallback); }
int64_t int64Of(const Json::Value& value, int64_t fallback) { return convert(&value, fallback); }
uint64_t uint64Of(const Json::Value& value, uint64_t fallback) { return convert(&value, fallback); }

std::string readString(const Json::Value& object, std::string_view key, std::string_view fallback) {
  return convert(findMember(object, key), std::string(fallback));
}

int readInt(const Json::Value& object, std::string_view key, int fallback) {
  return convert(findMember(object, key), fallback);
}

int64_t readInt64(const Json::Value& object, std::string_view key, int64_t fallback) {
  return convert(findMember(object, key), fallback);
}

uint64_t readUInt64(const Json::Value& object, std::string_view key, uint64_t fallback) {
  return convert(findMember(object, key), fallback);
}

bool readBool(const Json::Value& object, std::string_view key, bool fallback) {
  return convert(findMember(object, key), fallback);
}

const Json::Value& readArray(const Json::Value& object, std::string_view key) {
  return elements(member(object, key));
}

std::vector<std::string> stringsOf(const Json::Value& array) {
  std::vector<std::string> strings;
  for (const Json::Value& element : elements(array)) strings.push_back(stringOf(element));
  return strings;
}

}  // namespace lvrx
