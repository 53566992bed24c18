// How much of a text that a peer chooses is searched and shown.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lvrx {

// A message is found by the first this many bytes of its text, a topic by those of its title, and
// a group, a member or a session by those of its name; searches and lists show that part alone,
// while the stored record keeps the whole. What one of them costs every later search and list is
// thus bounded, whatever a peer sends.
inline constexpr size_t kLeadingTextBytes = 64 * 1024;

// At most `bytes` of `text`, not ending inside a character.
inline std::string leadingPart(std::string_view text, size_t bytes = kLeadingTextBytes) {
  if (text.size() <= bytes) return std::string(text);
  size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

}  // namespace lvrx
