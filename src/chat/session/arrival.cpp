#include "chat/session/arrival.h"

#include "chat/model/statusbits.h"
#include "chat/model/tcontact.h"
#include "chat/session/sessionrow.h"
#include "chat/session/tsessionmanager.h"

namespace lvrx {

unread::Moment arrivalMoment(const std::string& sessionId, bool isOpen) {
  int32_t status = 0;
  if (const SessionPtr session = TSessionManager::findSession(sessionId)) {
    status = session->status;
  } else if (const ContactPtr contact = storedContactOf(sessionId, /*includeDeleted=*/false)) {
    status = contact->status;
  }
  return {.sessionOpen = isOpen, .senderBlacklisted = hasStatus(status, kStatusBlacklisted)};
}

bool settleArrival(TMessage& message, bool isOpen) {
  if (unread::countsOnArrival(message, arrivalMoment(message.sessionId, isOpen))) return true;
  if (unread::counts(message)) message.readed = true;
  return false;
}

}  // namespace lvrx
