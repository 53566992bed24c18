#include "platform/codepage.h"

#include <bit>
#include <string_view>

namespace lvrx {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The lowest code point that takes 1, 2, 3 and 4 bytes.
constexpr char32_t kLowestOfLength[] = {0, 0x80, 0x800, 0x10000};
constexpr int kLongestSequence = std::size(kLowestOfLength);

constexpr bool isScalarValue(char32_t c) { return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF); }

// Takes one sequence, or the malformed start of one, off the front of `text`.
char32_t takeCodePoint(std::string_view& text) {
  const unsigned char lead = text.front();
  text.remove_prefix(1);
  const int length = std::countl_one(lead);
  if (length == 0) return lead;
  if (length == 1 || length > kLongestSequence) return kReplacement;

  char32_t c = lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    if (text.empty() || (text.front() & 0xC0) != 0x80) return kReplacement;
    c = c << 6 | (text.front() & 0x3F);
    text.remove_prefix(1);
  }
  return c >= kLowestOfLength[length - 1] && isScalarValue(c) ? c : kReplacement;
}

void appendUtf8(std::string& text, char32_t c) {
  int trailing = kLongestSequence - 1;
  while (c < kLowestOfLength[trailing]) --trailing;
  const int leadBits = trailing == 0 ? 0 : 0xFF80 >> trailing;
  text += static_cast<char>(leadBits | c >> 6 * trailing);
  while (trailing-- > 0) text += static_cast<char>(0x80 | (c >> 6 * trailing & 0x3F));
}

}  // namespace

std::wstring utf8ToWide(const char* text) {
  std::wstring wide;
  for (std::string_view rest = text ? text : ""; !rest.empty();) {
    wide += static_cast<wchar_t>(takeCodePoint(rest));
  }
  return wide;
}

std::string wideToUtf8(const wchar_t* text) {
  std::string utf8;
  for (const char32_t c : std::wstring_view(text ? text : L"")) {
    appendUtf8(utf8, isScalarValue(c) ? c : kReplacement);
  }
  return utf8;
}

}  // namespace lvrx
