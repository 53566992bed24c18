#include "chat/session/sessionrow.h"

#include "business/upload/tfilenetmanager.h"
#include "chat/model/tcontact.h"

namespace lvrx {

ContactPtr storedContactOf(const std::string& sessionId, bool includeDeleted) {
  ContactPtr contact;
  LVRXDBImpl::getInstance().getContact(sessionOwner(sessionId), sessionPeer(sessionId), contact,
                                       /*includeGroups=*/true, includeDeleted);
  return contact;
}

void showContact(TSession& session, const TContact& contact) {
  session.title = contact.name;
  session.titlePinyin = contact.namePinyin;
  session.avatar = contact.avatar;
  session.status = contactSessionStatus(contact.status, session.status);
}

std::string avatarUrlOf(const TSession& session) {
  return TFileNetManager::getInstance().resolveImageUrl(session.myQuarid, session.talkerQuarid, "",
                                                        /*computeNow=*/false,
                                                        /*postIfMissing=*/true);
}

}  // namespace lvrx
