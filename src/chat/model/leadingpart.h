// How much of a text that a peer chooses is searched and shown.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lvrx {

// A message is found by the first this many bytes of its text, a topic by those of its title, and
// a group, a member, a session, a contact or a card by those of its name; searches and lists show
// that part alone, and that much of a contact's or a card's vCard, while the stored record keeps
// the whole. What one of them costs every later search and list is thus bounded, whatever a peer
// or the service sends.
inline constexpr size_t kLeadingTextBytes = 64 * 1024;

// At most `bytes` of `text`, not ending inside a character.
inline std::string leadingPart(std::string_view text, size_t bytes = kLeadingTextBytes) {
  if (text.size() <= bytes) return std::string(text);
  size_t end = bytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

// The vCard `text` as searches and lists show it: whole when it fits kLeadingTextBytes, else its
// leading part, closed as a vCard is, so that it still reads as one; a value that the cut falls
// in shows its own leading part. A text that is no vCard is cut as a name is.
inline std::string leadingVCard(std::string_view text) {
  constexpr std::string_view kEnd = "\nEND:VCARD\n";
  if (text.size() <= kLeadingTextBytes || !text.starts_with("BEGIN:VCARD")) {
    return leadingPart(text);
  }
  return leadingPart(text, kLeadingTextBytes - kEnd.size()).append(kEnd);
}

}  // namespace lvrx
