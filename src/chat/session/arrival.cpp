#include "chat/session/arrival.h"

#include "chat/db/tdbimpl.h"
#include "chat/model/statusbits.h"
#include "chat/model/tcontact.h"
#include "chat/session/sessionrow.h"
#include "chat/session/tsessionmanager.h"
#include "common/ids.h"

namespace lvrx {

namespace {

// Whether a clear heard here before covers the message. A number that the gateway's cursor has
// passed breaks the gateway's order (its numbers went back): such a message came after every
// clear that is held, whatever their numbers.
bool coveredByEarlierClear(const TMessage& message) {
  LVRXDBImpl& db = LVRXDBImpl::getInstance();
  if (!unread::clearable(message)) return false;
  const int64_t cursor = db.eventCursor(sessionOwner(message.sessionId), message.arrivalGateway);
  return message.arrivalEventSeqId > cursor && db.clearedBefore(message);
}

}  // namespace

unread::Moment arrivalMoment(const TMessage& message, bool isOpen) {
  const std::string& sessionId = message.sessionId;
  int32_t status = 0;
  if (const SessionPtr session = TSessionManager::findSession(sessionId)) {
    status = session->status;
  } else if (const ContactPtr contact = storedContactOf(sessionId, /*includeDeleted=*/false)) {
    status = contact->status;
  }
  return {.sessionOpen = isOpen,
          .senderBlacklisted = hasStatus(status, kStatusBlacklisted),
          .clearedBefore = coveredByEarlierClear(message)};
}

bool settleArrival(TMessage& message, bool isOpen) {
  if (unread::countsOnArrival(message, arrivalMoment(message, isOpen))) return true;
  if (unread::counts(message)) message.readed = true;
  return false;
}

}  // namespace lvrx
