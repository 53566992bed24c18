// How much of a text that a peer chooses is searched and shown, and what one message costs the
// index. Everything that lists, answers or indexes such a text asks this file.
//
// What a user's own search text may be (the command's bound on its length, the index's on the
// operators of a query) is another matter: it bounds the work of one query, not what a stored
// record costs every later one, so those bounds stay where the query is taken and run.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lvrx {

// A message is found by the first this many bytes of its text, a topic by those of its title, and
// a group, a member, a session, a contact or a card by those of its name; searches and lists show
// that part alone, and that much of a contact's, a card's, a group's or a member's vCard, while
// the stored record keeps the whole. What one of them costs every later search and list is thus
// bounded, whatever a peer or the service sends.
inline constexpr size_t kLeadingTextBytes = 64 * 1024;

// Room in a message's or a topic's index row for what is not the leading part of a text: member
// names, punctuation, numbers and short texts.
inline constexpr size_t kIndexedRestBytes = 16 * 1024;
// What a message's or a topic's content may count for in its index row, its texts, names and
// punctuation together: the leading parts of two long texts, and room for the rest.
inline constexpr size_t kIndexedContentBytes = 2 * kLeadingTextBytes + kIndexedRestBytes;
// What its content and its ext count for together: the ext gets what the content leaves, and at
// least kIndexedExtBytes. So what one message costs the index and every later search is bounded,
// whatever the shape that a peer sends.
inline constexpr size_t kIndexedExtBytes = 16 * 1024;
inline constexpr size_t kIndexedJsonBytes = kIndexedContentBytes + kIndexedExtBytes;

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
