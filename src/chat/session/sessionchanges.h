// Changes of a session. Each is made in the caller's record and in the row, of which only the
// columns concerned are written, so that holders of different copies do not undo each other's work.
#pragma once

#include <json/forwards.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "chat/model/tsession.h"
#include "common/terror.h"

namespace lvrx {

class IClient;
struct QZLVRXHeader;

// An empty text or a negative number leaves the field as it is:
//   setParams(session, {.lastSyncTime = now});
// The counts are not among them: the rows give those (`MessageTables::recount`).
struct SessionParams {
  std::string title;
  std::string lastMsgId;  // These two are taken only when the time is later than the session's.
  int64_t lastMsgTime = -1;
  int32_t status = -1;  // Goes into the Session row, also when the peer is a contact.
  std::optional<std::string> stickMsgId;  // Here the empty text is a value: it unpins.
  std::string avatar;
  int64_t lastSyncTime = -1;
};

// A change of a session that could not be written.
inline constexpr int kErrSessionNotSaved = 10010;

// Also saves the record's title when `params` has none. False, with the record as it was, when the
// row could not be written.
bool setParams(TSession& session, const SessionParams& params);

// Pins `msgId` in a group's session, or unpins it when empty, in the record and the row, and in the
// stored group, whose pin a session without one of its own shows.
bool setPin(TSession& session, const std::string& msgId);

// Writes the columns as they are. Of the record, only `draft` follows.
bool saveColumns(TSession& session, const std::map<std::string, std::string>& columns);

// When the peer is a contact, the bits are kept there, which asks the server and so blocks. The
// result is that of the contact's change; otherwise kErrSessionNotSaved when the row could not be
// written. Of `status`, the `bits` are written; the row's others stay as they are stored, since a
// push may change them while the contact's update is on its way.
TError setStatus(IClient& client, TSession& session, int32_t status, int32_t bits = ~0);
TError setStatusFlag(IClient& client, TSession& session, int32_t bit, bool on);
// The same for a bit that the server has already and told this device of: it is written here
// only, in the contact's row and in the Session row, whose other bits stay as they are stored.
// kErrSessionNotSaved when that failed.
TError storeStatusFlag(TSession& session, int32_t bit, bool on);

// Sets the members of `object` in the stored ext. False when that could not be written.
bool mergeExt(TSession& session, const Json::Value& object);

// False when a single session was marked so already. Other sessions ignore the mark.
bool setEmail(TSession& session, bool isEmail);

// Takes a received message that is stored as `settleArrival` left it (chat/session/arrival.h)
// into its session, whose count its row gave already: the peer's name and avatar from the header
// of the `carried` frame, which may be null, and the last message. True when the row counts.
bool onIncomingMessage(IClient& client, TSession& session, const QZLVRXHeader* carried,
                       const TMessage& message, bool isOffline);

}  // namespace lvrx
