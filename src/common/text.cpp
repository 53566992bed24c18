#include "common/text.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <sstream>

namespace lvrx {
namespace {

constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";
constexpr size_t kMaxFormattedLength = 1023;

constexpr char lowerCase(char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }
constexpr char upperCase(char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// The length of the well-formed sequence that `text` starts with; 0 when it starts none.
size_t utf8SequenceLength(std::string_view text) {
  const auto byte = [text](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  size_t length = 4;
  unsigned char low = 0x80;  // The range of the second byte, narrowed for some leads.
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

std::string mapCharacters(std::string_view text, char (*map)(char)) {
  std::string mapped(text);
  std::ranges::transform(mapped, mapped.begin(), map);
  return mapped;
}

}  // namespace

// Streams rather than the C functions, whose decimal point follows the host's locale.
std::string doubleToString(double value) { return (std::ostringstream() << value).str(); }

double toDouble(std::string_view text) {
  double value = 0;
  std::istringstream(std::string(text)) >> value;
  return value;
}

int toInt(std::string_view text) {
  using Limits = std::numeric_limits<int>;
  return static_cast<int>(std::clamp<int64_t>(toInt64(text), Limits::min(), Limits::max()));
}

int64_t toInt64(std::string_view text) {
  return std::strtoll(std::string(text).c_str(), nullptr, 10);
}

int32_t stringHash(std::string_view text) {
  uint32_t hash = 0;
  for (const signed char byte : text) hash = hash * 31 + byte;
  return static_cast<int32_t>(hash);
}

std::string formatString(const char* format, ...) {
  std::array<char, kMaxFormattedLength + 1> buffer;
  va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(buffer.data(), buffer.size(), format, arguments);
  va_end(arguments);
  return length < 0 ? "" : buffer.data();
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string result;
  for (size_t at; !from.empty() && (at = text.find(from)) != text.npos;) {
    result.append(text.substr(0, at)).append(to);
    text.remove_prefix(at + from.size());
  }
  result.append(text);
  return result;
}

std::vector<std::string> splitString(std::string_view text, char delimiter) {
  std::vector<std::string> pieces;
  splitOnString(text, {&delimiter, 1}, pieces);
  return pieces;
}

void splitOnString(std::string_view text, std::string_view delimiter,
                   std::vector<std::string>& pieces) {
  for (size_t at; !delimiter.empty() && (at = text.find(delimiter)) != text.npos;) {
    pieces.emplace_back(text.substr(0, at));
    text.remove_prefix(at + delimiter.size());
  }
  if (!text.empty()) pieces.emplace_back(text);
}

std::string joinStrings(const std::vector<std::string>& pieces, std::string_view separator) {
  std::string joined;
  for (const std::string& piece : pieces) {
    if (&piece != &pieces.front()) joined += separator;
    joined += piece;
  }
  return joined;
}

std::string substringAfter(std::string_view text, std::string_view separator, bool fromLast) {
  const size_t at = fromLast ? text.rfind(separator) : text.find(separator);
  return at == text.npos ? "" : std::string(text.substr(at + separator.size()));
}

std::string trimString(std::string_view text) {
  const size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == text.npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(kWhiteSpace) + 1 - first));
}

std::string toLower(std::string_view text) { return mapCharacters(text, lowerCase); }

std::string toUpper(std::string_view text) { return mapCharacters(text, upperCase); }

bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  return std::ranges::equal(a, b, {}, lowerCase, lowerCase);
}

bool isValidUtf8(std::string_view text) {
  while (!text.empty()) {
    const size_t length = utf8SequenceLength(text);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

void appendValidUtf8(std::string_view text, std::string& out) {
  while (!text.empty()) {
    size_t valid = 0;
    for (size_t length; valid < text.size() && (length = utf8SequenceLength(text.substr(valid)));) {
      valid += length;
    }
    out.append(text.substr(0, valid));
    text.remove_prefix(valid);
    if (text.empty()) break;
    out.append(kReplacementCharacter);
    text.remove_prefix(1);
  }
}

std::string toValidUtf8(std::string_view text) {
  std::string valid;
  valid.reserve(text.size());
  appendValidUtf8(text, valid);
  return valid;
}

bool isOneOfAoeh(std::string_view text) { return text.size() == 1 && contains("aoeh", text); }

}  // namespace lvrx
