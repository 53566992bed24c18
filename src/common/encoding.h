#pragma once

#include <string>
#include <string_view>

namespace lvrx {

// Two lower-case digits for each byte.
std::string hexEncode(std::string_view bytes);

// Standard base64 with padding, on one line.
std::string base64Encode(std::string_view bytes);

// Base64 with "-" and "_" for "+" and "/"; the padding stays.
std::string base64UrlEncode(std::string_view bytes);

// Reads both alphabets, padded or not. Never fails: it stops at the first other character.
std::string base64UrlDecode(std::string_view text);

// The number of characters whose decoding holds the first `bytes` bytes of the whole.
constexpr size_t base64CharsFor(size_t bytes) { return (bytes * 4 + 2) / 3; }

// Letters, digits and "-_.~" stay, a space becomes "+", every other byte "%XX".
std::string urlEncode(std::string_view text);

// A "%" without two hexadecimal digits is copied as it is.
std::string urlDecode(std::string_view text);

}  // namespace lvrx
