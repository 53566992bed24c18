#pragma once

#include <string>

// Every conversion stops at the first NUL of its input.
namespace lvrx {

// One code point in each wchar_t. Malformed input becomes U+FFFD; null gives an empty text.
std::wstring utf8ToWide(const char* text);
std::string wideToUtf8(const wchar_t* text);

// The system's narrow code page is UTF-8 here, so these four keep the bytes.
inline std::string utf8ToAnsi(const std::string& text) { return text.substr(0, text.find('\0')); }
inline std::string ansiToUtf8(const std::string& text) { return text.substr(0, text.find('\0')); }
inline std::string utf8ToLocal(const std::string& text) { return utf8ToAnsi(text); }
inline std::string localToUtf8(const std::string& text) { return ansiToUtf8(text); }

}  // namespace lvrx
