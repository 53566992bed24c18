#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// All text is UTF-8. Letter case and white space mean ASCII's, whatever the locale.
namespace lvrx {

inline std::string intToString(int value) { return std::to_string(value); }
inline std::string int64ToString(int64_t value) { return std::to_string(value); }
inline std::string uint64ToString(uint64_t value) { return std::to_string(value); }

// As "%g": six significant digits.
std::string doubleToString(double value);

// The number that `text` starts with, behind any white space; 0 when there is none. An integer out
// of range gives the nearest one in range.
int toInt(std::string_view text);
int64_t toInt64(std::string_view text);
double toDouble(std::string_view text);

// hash * 31 + byte over the signed bytes, wrapping.
int32_t stringHash(std::string_view text);

// printf into a text of at most 1023 bytes.
[[gnu::format(printf, 1, 2)]] std::string formatString(const char* format, ...);

// Inserted text is not searched again. An empty `from` changes nothing.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

// The pieces between delimiters. Empty pieces are kept, except a last one: ",a," gives "" and "a".
std::vector<std::string> splitString(std::string_view text, char delimiter);

// As splitString() with a longer delimiter; appends to `pieces`.
void splitOnString(std::string_view text, std::string_view delimiter,
                   std::vector<std::string>& pieces);

std::string joinStrings(const std::vector<std::string>& pieces, std::string_view separator);

// The text behind the first or the last `separator`; "" when there is none.
std::string substringAfter(std::string_view text, std::string_view separator, bool fromLast);

std::string trimString(std::string_view text);
std::string toLower(std::string_view text);
std::string toUpper(std::string_view text);
bool equalsIgnoreCase(std::string_view a, std::string_view b);

inline bool contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

constexpr bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Well-formed UTF-8 is that of the Unicode standard: no sequence overlong or longer than four
// bytes, no surrogates, nothing beyond U+10FFFF.
bool isValidUtf8(std::string_view text);

// `text` with each byte that is not part of a well-formed sequence replaced by U+FFFD; every
// other byte is kept. Texts from peers and servers are repaired so before JavaScript sees them.
void appendValidUtf8(std::string_view text, std::string& out);
std::string toValidUtf8(std::string_view text);

// True for "a", "o", "e" and "h".
bool isOneOfAoeh(std::string_view text);

constexpr bool isCode200To209(int code) { return code >= 200 && code <= 209; }

}  // namespace lvrx
