// The numbers that records share with the gateway, the databases and JavaScript.
//
// Every enumeration here is open: it holds any 32-bit number, so a value that a newer peer sends
// is stored and handed on unchanged. Convert with `ChatType{number}` and `toNumber(type)`, and
// give every switch a default.
#pragma once

#include <cstdint>
#include <type_traits>

namespace lvrx {

template <typename Enum>
requires std::is_enum_v<Enum>
constexpr std::underlying_type_t<Enum> toNumber(Enum value) {
  return static_cast<std::underlying_type_t<Enum>>(value);
}

enum class ChatType : int32_t {
  Raw = -2,  // The content is sent as a raw gateway request.
  Single = 0,
  Group = 1,  // An encrypted group other than a "c." one.
  Topic = 2,
  DGroup = 4,  // A "d." address.
  NGroup = 5,  // A "g." address whose group reports this type.
  CGroup = 6,  // A "c." address.
};

// How a message is transmitted: "transmit_type" in its payload.
enum class MsgType : int32_t {
  Normal = 0,
  BurnAfterReading = 1,
  Notification = 2,
};

enum class BodyType : int32_t {
  Unset = -1,
  Unspecified = 0,  // Read from a payload or a row that names none.
  Text = 1,
  VCard = 4,
  JoinGreeting = 6,  // The text that a group shows to whoever joins it.
  Notice = 7,        // Made on this device, for example about a revoked message or a new member.
  File = 14,
  Mail = 22,  // Keeps part of its body in `ext`.
  Call = 23,
  Command = 800,   // Addressed to a service; never counts as unread.
  PeerOnly = 999,  // Not listed for its sender.
};

enum class SendStatus : int32_t {
  New = 0,
  Sent = 1,  // Also every message taken from the server.
  Failed = 2,
  Sending = 3,
};

// Live, Revoked and Burned messages are listed in their session; the others are not.
enum class AliveStatus : int32_t {
  Live = 0,
  Revoked = 1,
  Burned = 2,
  Trashed = 3,
  Deleted = 4,
  Placeholder = 5,  // Holds a server sequence number that no visible message has.
};

// The states that the sender or the reader gave a message for good; the others can change again.
inline bool isErased(AliveStatus state) {
  return state == AliveStatus::Burned || state == AliveStatus::Deleted;
}
inline bool isTakenBack(AliveStatus state) {
  return state == AliveStatus::Revoked || isErased(state);
}

// What stands behind an address.
enum class ContactType : int32_t {
  Unknown = 0,
  Person = 1,
  Group = 2,
  Application = 4,  // "a." and "p." addresses.
  MailGroup = 5,    // "f." addresses. The highest type that is stored.
};

enum class ContactSource : int32_t {
  OwnList = 0,
  OrgDirectory = 1,
  Device = 2,  // Kept on this device only.
  MailGroup = 3,
};

// A session's "archiveStatus" at the gateway, and the filter of session and topic lists.
enum class ArchiveStatus : int32_t {
  Any = -1,  // As a filter only.
  Active = 0,
  Archived = 1,
  Removed = 2,
};

}  // namespace lvrx
