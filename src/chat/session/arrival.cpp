#include "chat/session/arrival.h"

#include "chat/db/tdbimpl.h"
#include "chat/model/statusbits.h"
#include "chat/model/tcontact.h"
#include "chat/session/sessionrow.h"
#include "chat/session/tsessionmanager.h"

namespace lvrx {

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
          .clearedBefore = LVRXDBImpl::getInstance().clearedBefore(message)};
}

bool settleArrival(TMessage& message, bool isOpen) {
  if (unread::countsOnArrival(message, arrivalMoment(message, isOpen))) return true;
  if (unread::counts(message)) message.readed = true;
  return false;
}

}  // namespace lvrx
