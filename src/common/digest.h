#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lvrx {

// MD5 in upper-case hexadecimal; "" for an empty text.
std::string md5HexUpper(std::string_view text);

// MD5 in lower-case hexadecimal of `text`, or of the file that it names. "" for an empty text or an
// unreadable file.
std::string md5Hex(std::string_view text, bool isFile = false);

// MD5 in lower-case hexadecimal, also of no bytes.
std::string md5HexOfBuffer(const void* bytes, size_t length);

// SHA-256 in lower-case hexadecimal; "" for an empty text.
std::string getSHA256String(std::string_view text);

// SHA-256 as the file service writes it: 43 characters of base64 with "-" for "/"; "+" stays.
std::string sha256Base64(std::string_view bytes);

// The same of a file's content; "" when it cannot be read.
std::string sha256Base64OfFile(const std::string& path);

}  // namespace lvrx
