// The chat manager's own result codes.
#pragma once

namespace lvrx {

inline constexpr int kErrNoSessionToTrash = 9;
inline constexpr int kErrVCardNotUploaded = 10006;
inline constexpr int kErrMessageNotSaved = 10010;
inline constexpr int kErrNothingToDelete = 10011;
inline constexpr int kErrExtNotSaved = 10012;
inline constexpr int kErrTrashNotSaved = 10013;
inline constexpr int kErrMissingMsgId = 10015;
inline constexpr int kErrMessageNotFound = 10016;  // Also for messages that could not be deleted.
inline constexpr int kErrSessionNotStored = 10017;
inline constexpr int kErrEmptyVCard = 10018;
inline constexpr int kErrNoMentions = 10031;

// The gateway's answers to a send.
inline constexpr int kErrAddressForbidden = 403;
inline constexpr int kErrDomainForbidden = 406;
inline constexpr int kErrDuplicateMessage = 463;
// The mail gateway's refusal of an address, whatever the reason.
inline constexpr int kErrNoSuchMailbox = 404;

constexpr bool isForbidden(int code) {
  return code == kErrAddressForbidden || code == kErrDomainForbidden;
}

}  // namespace lvrx
