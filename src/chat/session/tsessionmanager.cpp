#include "chat/session/tsessionmanager.h"

#include "chat/session/sessionrow.h"
#include "common/text.h"
#include "tlog/log.h"

namespace lvrx {

SessionPtr TSessionManager::findSession(const std::string& sessionId) {
  const std::string peer = sessionPeer(sessionId);
  if (sessionOwner(sessionId).empty() || peer.empty()) {
    LOG_ERROR << "myQuarid or talkerQuarid is empty " << sessionId;
    return nullptr;
  }
  return contains(peer, "@") ? loadSession(sessionId)
                             : LVRXDBImpl::getInstance().getTopicWithContacts(sessionId);
}

int TSessionManager::getTotalUnreadCount(const std::string& myQuarid) {
  TChatDb* db = LVRXDBImpl::getInstance().getChatDb(myQuarid);
  return db ? db->getTotalUnreadCount(myQuarid) : 0;
}

bool TSessionManager::loadSessionList(const std::vector<std::string>& myQuarids,
                                      SessionList& sessions, ArchiveStatus filter) {
  for (const std::string& myQuarid : myQuarids) {
    TChatDb* db = LVRXDBImpl::getInstance().getChatDb(myQuarid);
    if (!db) return false;
    db->getSessions(myQuarid, sessions, filter);
  }
  return !myQuarids.empty();
}

SessionPtr TSessionManager::loadSession(const std::string& sessionId) {
  TChatDb* db = databaseOf(sessionId);
  return db ? db->getSession(sessionId) : nullptr;
}

bool TSessionManager::deleteSessionRow(const std::string& sessionId) {
  TChatDb* db = databaseOf(sessionId);
  return db && db->deleteSession(sessionId);
}

bool TSessionManager::updateSessionRow(const std::string& sessionId,
                                       const std::map<std::string, std::string>& columns) {
  TChatDb* db = databaseOf(sessionId);
  return db && db->updateSession(sessionId, columns);
}

bool loadSessionsLastMessage(const SessionList& sessions, bool fill) {
  std::map<std::string, SessionList> accounts;
  for (const SessionPtr& session : sessions) {
    if (session) accounts[session->myQuarid].push_back(session);
  }
  bool allWritten = true;
  for (const auto& [myQuarid, own] : accounts) {
    TChatDb* db = LVRXDBImpl::getInstance().getChatDb(myQuarid);
    allWritten &= db && db->saveSessionList(own, fill);
  }
  return allWritten;
}

}  // namespace lvrx
