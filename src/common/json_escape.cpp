// JSON texts quoted and escaped as the library writes them.

#include <algorithm>

#include "common/json.h"
#include "common/text.h"

namespace lvrx {
namespace {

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

}  // namespace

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

}  // namespace lvrx
