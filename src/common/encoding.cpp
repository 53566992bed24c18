/*
 * Converts bytes to and from text: hexadecimal, two base64 alphabets and URL escapes. Both base64
 * encoders share one loop and differ in the alphabet, while the decoder uses one table for both.
 * The base64 loops collect bits in an integer and take out groups from the top, with `pending`
 * counting the bits not yet used. The decoders report no errors, so a caller that must reject bad
 * input has to check it itself.
 */
#include "common/encoding.h"

#include <array>
#include <charconv>
#include <cstdint>

#include "common/text.h"

namespace lvrx {
namespace {

constexpr std::string_view kHexDigits = "0123456789abcdef";
constexpr std::string_view kBase64 =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kBase64Url =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

constexpr int8_t kNoDigit = -1;
// Both alphabets agree on the values 0 to 61, so one table serves both; 62 is "+" or "-", and 63
// is "/" or "_".
constexpr auto kBase64Values = [] {
  std::array<int8_t, 256> values;
  values.fill(kNoDigit);
  for (int8_t i = 0; i < 64; ++i) values[kBase64[i]] = values[kBase64Url[i]] = i;
  return values;
}();

std::string encodeBase64(std::string_view bytes, std::string_view alphabet) {
  // Filled with "=" from the start, so the places that no digit overwrites are the padding.
  std::string text((bytes.size() + 2) / 3 * 4, '=');
  char* out = text.data();
  uint32_t bits = 0;
  int pending = 0;
  for (const unsigned char byte : bytes) {
    bits = bits << 8 | byte;
    for (pending += 8; pending >= 6; pending -= 6) *out++ = alphabet[bits >> (pending - 6) & 0x3F];
  }
  // The bits left over are moved up to fill a digit: "M" (77) first gives 77 >> 2 = 19, "T", then
  // 77 << 4 & 63 = 16, "Q", so the text is "TQ==".
  if (pending > 0) *out = alphabet[bits << (6 - pending) & 0x3F];
  return text;
}

// True when `text` starts with "%" and two hexadecimal digits.
bool readEscape(std::string_view text, uint8_t& byte) {
  if (text.size() < 3 || text[0] != '%') return false;
  const char* end = text.data() + 3;
  // Both digits must have been read: "%4G" stops after the "4" and gives false, though `byte` may
  // have changed by then.
  return std::from_chars(text.data() + 1, end, byte, 16).ptr == end;
}

}  // namespace

std::string hexEncode(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const unsigned char byte : bytes) {
    text += kHexDigits[byte >> 4];
    text += kHexDigits[byte & 0x0F];
  }
  return text;
}

std::string base64Encode(std::string_view bytes) { return encodeBase64(bytes, kBase64); }

std::string base64UrlEncode(std::string_view bytes) { return encodeBase64(bytes, kBase64Url); }

std::string base64UrlDecode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size() * 3 / 4);
  uint32_t bits = 0;
  int pending = 0;
  for (const unsigned char digit : text) {
    // The padding "=" has no value in the table, so it ends the loop as well.
    if (kBase64Values[digit] == kNoDigit) break;
    bits = bits << 6 | kBase64Values[digit];
    pending += 6;
    // Bits that do not fill a byte are dropped: "TQ" holds 12 bits, of which 8 give "M" and 4 are
    // left.
    if (pending >= 8) {
      pending -= 8;
      bytes += static_cast<char>(bits >> pending);
    }
  }
  return bytes;
}

std::string urlEncode(std::string_view text) {
  std::string encoded;
  for (const char& c : text) {
    if (isAsciiLetter(c) || isAsciiDigit(c) || contains("-_.~", {&c, 1})) {
      encoded += c;
    } else {
      // Works on bytes, so a character of two bytes in UTF-8 becomes two escapes, such as
      // "%C3%A9".
      encoded += c == ' ' ? "+" : "%" + toUpper(hexEncode({&c, 1}));
    }
  }
  return encoded;
}

std::string urlDecode(std::string_view text) {
  std::string decoded;
  while (!text.empty()) {
    // Escapes are tried first, and the result is not read again: "%2B" gives "+" and not a space,
    // and "%252B" gives "%2B".
    if (uint8_t byte = 0; readEscape(text, byte)) {
      decoded += static_cast<char>(byte);
      text.remove_prefix(3);
    } else {
      decoded += text[0] == '+' ? ' ' : text[0];
      text.remove_prefix(1);
    }
  }
  return decoded;
}

}  // namespace lvrx
