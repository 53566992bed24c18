// What the files of this folder share.
#pragma once

#include <string>

#include "chat/db/tdbimpl.h"
#include "chat/model/tsession.h"
#include "common/ids.h"

namespace lvrx {

// Null when the session's account has no database.
inline TChatDb* databaseOf(const std::string& sessionId) {
  return LVRXDBImpl::getInstance().getChatDb(sessionOwner(sessionId));
}

// The peer's contact, group entries included; null when there is none.
ContactPtr storedContactOf(const std::string& sessionId, bool includeDeleted);

// Takes the contact's name, avatar and status.
void showContact(TSession& session, const TContact& contact);

// The peer's image URL if its host is known here. Otherwise "", and the host is looked up in the
// background.
std::string avatarUrlOf(const TSession& session);

}  // namespace lvrx
