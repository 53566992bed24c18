// The bits of `TSession::status`, `TContact::status` and `TTopic::sessionStatus`. The three share
// one layout, because a session takes its status from its peer's contact.
#pragma once

#include <cstdint>

namespace lvrx {

// A contact that the user has accepted; also set on new group and application sessions.
inline constexpr int32_t kStatusConfirmed = 0x1;
inline constexpr int32_t kStatusVip = 0x2;
inline constexpr int32_t kStatusNoDisturb = 0x4;    // Left out of the total unread count.
inline constexpr int32_t kStatusBlacklisted = 0x8;  // Incoming messages do not count as unread.
inline constexpr int32_t kStatusTop = 0x10;
inline constexpr int32_t kStatusArchived = 0x40;
inline constexpr int32_t kStatusStranger = 0x400;  // Cleared when the user writes to the peer.
inline constexpr int32_t kStatusSuspicious = 0x800;
inline constexpr int32_t kStatusDeleted = 0x1000;  // A contact that stays stored but is hidden.

// The session bits that live in the Contact row, not the Session row, when the peer is a contact.
inline constexpr int32_t kStatusBitsKeptInContact =
    kStatusVip | kStatusNoDisturb | kStatusBlacklisted | kStatusTop | kStatusArchived;

// True when `status` has any of `bits`.
constexpr bool hasStatus(int32_t status, int32_t bits) { return (status & bits) != 0; }

// `status` with `bits` set or cleared.
constexpr int32_t withStatus(int32_t status, int32_t bits, bool on) {
  return on ? status | bits : status & ~bits;
}

// What a session of a stored contact shows: the contact's status, except whether it is archived.
// That is the session's own, which the Session row keeps, since the server keeps it per session.
constexpr int32_t contactSessionStatus(int32_t contactStatus, int32_t sessionStatus) {
  return withStatus(contactStatus, kStatusArchived, hasStatus(sessionStatus, kStatusArchived));
}

}  // namespace lvrx
