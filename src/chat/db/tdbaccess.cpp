#include "chat/db/tdbaccess.h"

#include "common/ids.h"

namespace lvrx {

std::string DbAccess::getMyQuaridOfSession(std::string_view sessionId) {
  return sessionOwner(sessionId);
}

TChatDb& DbAccess::chatDb(std::string_view myQuarid) {
  TChatDb* db = getChatDb(myQuarid);
  return db ? *db : closedDb_;
}

TChatDb& DbAccess::chatDbOfSession(std::string_view sessionId) {
  return chatDb(getMyQuaridOfSession(sessionId));
}

}  // namespace lvrx
