/*
 * Cuts long string values in JSON text in one scan, without parsing it. shortenLongTexts walks the
 * structure, tracking the depth, and measures each string in units, with escapeLength sizing the
 * escapes so that a cut never falls inside one. The pieces between cuts are copied as they are,
 * and nothing is copied until the first cut.
 */
#include "chat/ftsdb/shortenedjson.h"

#include <algorithm>
#include <cctype>

namespace lvrx {
namespace {

constexpr std::string_view kSpaces = " \t\r\n";
constexpr std::string_view kSimpleEscapes = "\"\\/bfnrt";
constexpr size_t kUnicodeEscape = 6;  // \uXXXX

bool areHexDigits(std::string_view text, size_t at, size_t count) {
  return at + count <= text.size() &&
         std::all_of(text.begin() + at, text.begin() + at + count, [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

bool isUnicodeEscape(std::string_view text, size_t at) {
  return at + 1 < text.size() && text[at] == '\\' && text[at + 1] == 'u' &&
         areHexDigits(text, at + 2, 4);
}

// The length of the escape sequence that begins with the backslash at `at`; a high surrogate
// takes the escape after it, as the parser does. Zero for one that the parser rejects.
size_t escapeLength(std::string_view text, size_t at) {
  if (at + 1 >= text.size()) return 0;
  if (text[at + 1] != 'u')
    return kSimpleEscapes.find(text[at + 1]) == std::string_view::npos ? 0 : 2;
  if (!isUnicodeEscape(text, at)) return 0;
  const char first = static_cast<char>(std::tolower(static_cast<unsigned char>(text[at + 2])));
  const char second = static_cast<char>(std::tolower(static_cast<unsigned char>(text[at + 3])));
  const bool isHighSurrogate = first == 'd' && second >= '8' && second <= 'b';
  if (!isHighSurrogate) return kUnicodeEscape;
  return isUnicodeEscape(text, at + kUnicodeEscape) ? 2 * kUnicodeEscape : 0;
}

}  // namespace

std::optional<std::string> shortenLongTexts(std::string_view json, size_t kept) {
  size_t at = json.find_first_not_of(kSpaces);
  if (at == std::string_view::npos || json[at] != '{') return std::nullopt;
  std::string shortened;
  // The input before this offset is already dealt with: copied, or dropped by a cut. It stays zero
  // until the first cut.
  size_t copiedUpTo = 0;
  size_t depth = 0;
  for (; at < json.size(); ++at) {
    const char c = json[at];
    // Strings are skipped whole below, so a slash seen here is outside any string and may begin a
    // comment, whose quotes and brackets would mislead the scan.
    if (c == '/') return std::nullopt;
    if (c == '{' || c == '[') ++depth;
    if ((c == '}' || c == ']') && --depth == 0) break;  // What follows the root is kept as it is.
    if (c != '"') continue;
    size_t end = at + 1;
    size_t units = 0;
    size_t cut = std::string_view::npos;
    while (end < json.size() && json[end] != '"') {
      const size_t length = json[end] == '\\' ? escapeLength(json, end) : 1;
      if (length == 0) return std::nullopt;
      end += length;
      // With `kept` 3, the string "abcde" sets the cut after the c. A string of exactly three
      // units has its cut at its end, and a shorter one leaves it at npos; neither is below `end`,
      // so both stay whole.
      if (++units == kept) cut = end;
    }
    if (end >= json.size()) return std::nullopt;
    const size_t next = json.find_first_not_of(kSpaces, end + 1);
    // A string with a colon after it is a member's name. Cut names could become equal, and one
    // member would then hide another.
    const bool isName = next != std::string_view::npos && json[next] == ':';
    if (!isName && cut < end) {
      // The copied piece includes the opening quote and the kept units; the original closing quote
      // is skipped, so a new one is added.
      shortened.append(json.substr(copiedUpTo, cut - copiedUpTo)).push_back('"');
      copiedUpTo = end + 1;
    }
    // Leaves `at` on the closing quote, which the loop's increment then passes.
    at = end;
  }
  if (copiedUpTo == 0) return std::nullopt;
  shortened.append(json.substr(copiedUpTo));
  return shortened;
}

}  // namespace lvrx
