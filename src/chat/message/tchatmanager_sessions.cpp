// Reading, listing, changing and deleting the stored sessions.
#include <algorithm>

#include "chat/api/itopicmanager.h"
#include "chat/db/tdbimpl.h"
#include "chat/message/chaterrors.h"
#include "chat/message/chatrequests.h"
#include "chat/message/tchatmanager.h"
#include "chat/model/statusbits.h"
#include "chat/model/tcontact.h"
#include "chat/session/sessionchanges.h"
#include "chat/session/tsessionmanager.h"
#include "common/ids.h"
#include "common/json.h"
#include "tlog/log.h"

namespace lvrx {

TError TChatManagerImpl::getSession(ChatType chatType, const std::string& sessionId,
                                    SessionPtr& session, bool create, int32_t status) {
  session = TSessionManager::getSession(client_, sessionId, chatType, status, create);
  return session ? TError() : TError(kErrNoSuchSession, "");
}

SessionList TChatManagerImpl::getSessionList(const std::vector<std::string>& quarids,
                                             ArchiveStatus filter) {
  SessionList sessions;
  TSessionManager::loadSessionList(quarids, sessions, filter);
  for (const std::string& quarid : quarids) {
    db_.getTopicsBySessionStatus(quarid, sessions, filter);
  }
  std::ranges::stable_sort(sessions, std::greater(), [](const SessionPtr& session) {
    return std::pair(hasStatus(session->status, kStatusTop), session->lastMsgTime);
  });
  return sessions;
}

void TChatManagerImpl::notifySessionList(const std::string& quarid) {
  listeners_.postAside (&IChatListener::onSyncSessionList)(
      getSessionList({quarid}, ArchiveStatus::Any), quarid);
}

TError TChatManagerImpl::updateSession(const std::string& sessionId,
                                       const std::map<std::string, std::string>& columns) {
  if (sessionId.empty()) {
    LOG_ERROR << "TChatManagerImpl::updateSession sessionId is empty";
    return {kErrNoSuchSession, "sessionid is empty"};
  }
  const bool stored = [&] {
    if (isTopicSessionId(sessionId)) return db_.updateTopicSession(sessionId, columns);
    const SessionPtr session = TSessionManager::findSession(sessionId);
    return session && saveColumns(*session, columns);
  }();
  if (stored) return {};
  LOG_ERROR << "TChatManagerImpl::updateSession key value failed";
  return {kErrNoSuchSession, "updateSession key value failed"};
}

TError TChatManagerImpl::updateSessionExtJson(const std::string& sessionId,
                                              const std::string& json) {
  const bool stored = [&] {
    if (isTopicSessionId(sessionId)) return db_.mergeTopicExt(sessionId, json);
    const SessionPtr session = TSessionManager::findSession(sessionId);
    const Json::Value members = parseJsonOrNull(json);
    return session && (!members.isObject() || mergeExt(*session, members));
  }();
  if (stored) return {};
  return {kErrExtNotSaved,
          "ERROR: failed to save session ext json. sessionId:" + sessionId + " json:" + json};
}

void TChatManagerImpl::updateSessionsByContacts(const ContactList& contacts) {
  for (const ContactPtr& contact : contacts) {
    if (!contact) continue;
    const std::string sessionId = makeSessionId(contact->myQuarid, contact->quarid);
    // The archive bit is the session's own: one changed since the row was read stays as changed.
    const StatusChanges::Mark read = statusChanges_.mark();
    if (const SessionPtr session = TSessionManager::findSession(sessionId)) {
      // The contact's bits are stored now, so a session list asked for before keeps them.
      statusChanges_.note(sessionId, kStatusBitsKeptInContact & ~kStatusArchived, contact->status);
      statusChanges_.writeListed(
          sessionId, read, contactSessionStatus(contact->status, session->status),
          [&](int32_t status) {
            setParams(*session,
                      {.title = contact->name, .status = status, .avatar = contact->avatar});
          });
    }
  }
}

TError TChatManagerImpl::deleteSession(const std::string& sessionId, bool deleteMessages) {
  if (isTopicSessionId(sessionId) &&
      client_.getTopicManager().deleteTopicMessage(sessionId).isSuccess()) {
    return {};
  }
  if (const SessionPtr session = TSessionManager::findSession(sessionId)) {
    if (isSingleDomain(session->chatType)) {
      deleteSingleSessionFromServer(sessionId);
    } else if (isCGroup(session->chatType) || session->chatType == ChatType::NGroup) {
      deleteGroupSessionFromServer(sessionId);
    }
  }
  TSessionManager::removeSession(sessionId);
  if (deleteMessages && !db_.removeSessionMessages(sessionId)) {
    return {kErrMessageNotFound, "delete all message failed"};
  }
  endReplyCountSync(sessionId);
  return {};
}

TError TChatManagerImpl::setSessionStatusFlag(const std::string& sessionId, int32_t bit, bool on,
                                              KeptBy keptBy) {
  const SessionPtr session = TSessionManager::findSession(sessionId);
  if (!session) return {};
  const StatusChanges::Mark noted = statusChanges_.note(sessionId, bit, on ? bit : 0);
  if (keptBy == KeptBy::ServerToldUs) return storeStatusFlag(*session, bit, on);
  TError result = setStatusFlag(client_, *session, bit, on);
  if (!result.isSuccess() && keptBy == KeptBy::ThisDevice) statusChanges_.forget(sessionId, noted);
  return result;
}

TError TChatManagerImpl::setSessionTopStatus(const std::string& sessionId, bool on) {
  return setSessionStatusFlag(sessionId, kStatusTop, on, KeptBy::ThisDevice);
}

TError TChatManagerImpl::setSessionVIPStatus(const std::string& sessionId, bool on) {
  return setSessionStatusFlag(sessionId, kStatusVip, on, KeptBy::ThisDevice);
}

TError TChatManagerImpl::setSessionBlackListStatus(const std::string& sessionId, bool on) {
  return setSessionStatusFlag(sessionId, kStatusBlacklisted, on, KeptBy::ThisDevice);
}

}  // namespace lvrx
