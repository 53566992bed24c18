#include <algorithm>
#include <charconv>
#include <locale>
#include <sstream>
#include <string>

#include "common/jsonvalue.h"

namespace lvrx {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The characters that the reader takes into a number before it looks at them.
bool isNumberCharacter(char c) {
  return isDigit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

// Whether `token` is a number as JSON writes it: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
bool isJsonNumber(std::string_view token) {
  size_t at = 0;
  const auto digits = [&] {
    const size_t start = at;
    while (at < token.size() && isDigit(token[at])) ++at;
    return at > start;
  };
  if (at < token.size() && token[at] == '-') ++at;
  if (at < token.size() && token[at] == '0') {
    ++at;
  } else if (!digits()) {
    return false;
  }
  if (at < token.size() && token[at] == '.' && (++at, !digits())) return false;
  if (at < token.size() && (token[at] == 'e' || token[at] == 'E')) {
    ++at;
    if (at < token.size() && (token[at] == '+' || token[at] == '-')) ++at;
    if (!digits()) return false;
  }
  return at == token.size();
}

// A number below 10 to this power is below the largest double, about 1.8e308.
constexpr size_t kSafePower = 300;

// At least the power of ten that the number is below: the characters before its exponent count
// at least its whole digits. Huge where the exponent's digits alone would be too many to read.
size_t powerBound(std::string_view token) {
  const size_t exponent = token.find_first_of("eE");
  if (exponent == token.npos) return token.size();
  std::string_view power = token.substr(exponent + 1);
  if (power.starts_with('-')) return exponent;  // It only makes the number smaller.
  if (power.starts_with('+')) power.remove_prefix(1);
  size_t value = 0;
  const auto [end, error] = std::from_chars(power.data(), power.data() + power.size(), value);
  return error == std::errc() && value < kSafePower ? exponent + value : kSafePower;
}

// As the reader decides it: its stream fails on a magnitude beyond the largest double, and only
// then. The stream is slow, so it judges only what may be that large.
bool isBeyondDouble(std::string_view token) {
  if (powerBound(token) < kSafePower) return false;
  std::istringstream stream{std::string(token)};
  stream.imbue(std::locale::classic());
  double value = 0;
  return !(stream >> value);
}

// The end of a string or comment that starts at `at`, or of the text.
size_t skipQuoted(std::string_view text, size_t at) {
  if (text[at] == '"') {
    for (++at; at < text.size() && text[at] != '"'; ++at) {
      if (text[at] == '\\') ++at;
    }
    return std::min(at + 1, text.size());
  }
  const bool line = text.substr(at).starts_with("//");
  const size_t end = text.find(line ? "\n" : "*/", at + 2);
  return end == text.npos ? text.size() : end + (line ? 1 : 2);
}

}  // namespace

std::optional<std::string> quoteHugeNumbers(std::string_view text) {
  std::string quoted;
  size_t copied = 0;
  for (size_t at = 0; at < text.size();) {
    const char c = text[at];
    if (c == '"' || text.substr(at).starts_with("//") || text.substr(at).starts_with("/*")) {
      at = skipQuoted(text, at);
    } else if (c == '-' || isDigit(c)) {
      size_t end = at;
      while (end < text.size() && isNumberCharacter(text[end])) ++end;
      const std::string_view token = text.substr(at, end - at);
      if (isJsonNumber(token) && isBeyondDouble(token)) {
        quoted.append(text.substr(copied, at - copied)).append("\"").append(token).append("\"");
        copied = end;
      }
      at = end;
    } else {
      ++at;
    }
  }
  if (copied == 0) return std::nullopt;
  return quoted.append(text.substr(copied));
}

}  // namespace lvrx
