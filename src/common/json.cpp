#include "common/json.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <type_traits>
#include <utility>

#include "common/text.h"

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

// A text's escape; null for a byte that stands for itself.
const char* shortEscape(char c) {
  switch (c) {
    case '"':
      return "\\\"";
    case '\\':
      return "\\\\";
    case '\b':
      return "\\b";
    case '\f':
      return "\\f";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    default:
      return nullptr;
  }
}

// The text of a JsonText.
std::string unescapeShort(std::string_view escaped) {
  std::string text;
  for (size_t at = 0; at < escaped.size(); ++at) {
    char c = escaped[at];
    if (c == '\\' && ++at < escaped.size()) {
      constexpr std::string_view kLetters = "bfnrt";
      constexpr std::string_view kMeanings = "\b\f\n\r\t";
      c = escaped[at];
      if (const size_t letter = kLetters.find(c); letter != std::string_view::npos) {
        c = kMeanings[letter];
      }
    }
    text += c;
  }
  return text;
}

void appendHexEscape(unsigned unit, std::string& out) {
  constexpr std::string_view kDigits = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(unit >> shift) & 0xF];
}

// The code point of the sequence at `text[at]`, which must be well-formed; `at` passes it.
unsigned decodeUtf8(std::string_view text, size_t& at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned lead = byte(at);
  const size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  unsigned codePoint = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) codePoint = codePoint << 6 | (byte(at + i) & 0x3F);
  at += length;
  return codePoint;
}

// The library's escaping of well-formed UTF-8.
void appendEscaped(std::string_view text, std::string& out) {
  // Room for a few escapes and what follows, so that a large text is not copied as `out` grows.
  // Room that the caller reserved is used as it is: asking for a little more than there is would
  // double the string's capacity.
  if (out.capacity() - out.size() < text.size() + 2) {
    out.reserve(out.size() + text.size() + text.size() / 16 + 64);
  }
  out += '"';
  for (size_t at = 0; at < text.size();) {
    const char c = text[at];
    if (const char* escape = shortEscape(c)) {
      out += escape;
      ++at;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      appendHexEscape(static_cast<unsigned char>(c), out);
      ++at;
    } else if (static_cast<unsigned char>(c) < 0x80) {
      out += c;
      ++at;
    } else if (const unsigned codePoint = decodeUtf8(text, at); codePoint < 0x10000) {
      appendHexEscape(codePoint, out);
    } else {
      appendHexEscape(0xD800 + ((codePoint - 0x10000) >> 10), out);
      appendHexEscape(0xDC00 + ((codePoint - 0x10000) & 0x3FF), out);
    }
  }
  out += '"';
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
  while (findMember(object, repaired)) repaired += kReplacement;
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

Json::Value toJsonValue(const StyledMember& member) {
  return std::visit(
      [](auto value) {
        using Type = decltype(value);
        if constexpr (std::is_same_v<Type, std::string_view>) {
          return Json::Value(value.data(), value.data() + value.size());
        } else if constexpr (std::is_same_v<Type, JsonText>) {
          const std::string text = unescapeShort(value.escaped);
          return Json::Value(text.data(), text.data() + text.size());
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
        if constexpr (std::is_same_v<decltype(value), std::string_view>) {
          appendJsonString(value, out);
        } else if constexpr (std::is_same_v<decltype(value), JsonText>) {
          out.append(1, '"').append(value.escaped).append(1, '"');
        } else if constexpr (std::is_same_v<decltype(value), int64_t>) {
          out += Json::valueToString(Json::LargestInt{value});
        } else if constexpr (std::is_same_v<decltype(value), uint64_t>) {
          out += Json::valueToString(Json::LargestUInt{value});
        } else {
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

void appendJsonString(std::string_view text, std::string& out) {
  constexpr auto kPlain = [](char c) { return c >= ' ' && c <= '~' && c != '"' && c != '\\'; };
  if (std::ranges::all_of(text, kPlain)) {
    out.append(1, '"').append(text).append(1, '"');
  } else if (isValidUtf8(text)) {
    appendEscaped(text, out);
  } else {
    appendEscaped(toValidUtf8(text), out);
  }
}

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
  // A repaired name may be another member's; toJsonObject() and the writers keep them apart.
  if (members.empty() ||
      std::ranges::adjacent_find(members, {}, &StyledMember::name) != members.end() ||
      !std::ranges::all_of(members, isValidUtf8, &StyledMember::name)) {
    return false;
  }
  const std::string indent(depth, '\t');
  const std::string separator = ",\n" + indent + "\t";
  out += '{';
  for (const StyledMember& member : members) {
    out.append(&member == members.data() ? std::string_view(separator).substr(1) : separator);
    appendJsonString(member.name, out);
    out += " : ";
    appendStyledMemberValue(member, out);
  }
  out.append("\n").append(indent).append("}");
  return true;
}

std::string writeCompactJson(const Json::Value& value) {
  return writeRepaired(compactBuilder(), value);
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

std::string_view readStringView(const Json::Value& object, std::string_view key) {
  const Json::Value* found = findMember(object, key);
  const char* begin = nullptr;
  const char* end = nullptr;
  if (!found || !found->isString() || !found->getString(&begin, &end)) return {};
  return {begin, static_cast<size_t>(end - begin)};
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
