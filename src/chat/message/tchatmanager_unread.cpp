// What the user has open, and the counts of what is unread.
#include <algorithm>
#include <limits>

#include "chat/api/itopicmanager.h"
#include "chat/codec/sessionbodies.h"
#include "chat/db/tdbimpl.h"
#include "chat/message/chatrequests.h"
#include "chat/message/messagestore.h"
#include "chat/message/tchatmanager.h"
#include "chat/session/sessionchanges.h"
#include "chat/session/tsessionmanager.h"
#include "common/ids.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

TError reportRead(IClient& client, const TSession& session) {
  SessionParties parties;
  if (TError valid = splitSessionId(session.sessionId, parties); !valid.isSuccess()) return valid;
  const std::string group = isCGroup(session.chatType) ? parties.peer : "";
  return askGateway(client,
                    makeSessionRequest(parties, session.chatType != ChatType::Single,
                                       CMD_SYNC_SESSION_CLEAR_UNREAD,
                                       makeClearUnreadRequest(parties.peer, parties.own, group),
                                       {.timeout = kShortTimeout}));
}

}  // namespace

TError TChatManagerImpl::clearUnreadCount(const std::string& sessionId) {
  if (sessionPeer(sessionId).empty()) {
    db_.markAllTopicsRead(sessionId);
    return {};
  }
  const auto markRead = [&] {
    return db_.markMessagesRead(sessionId, /*parentId=*/{}, /*withMentions=*/false)
               ? TError()
               : TError(kErrSessionNotSaved, "read marks not stored");
  };
  if (isTopicSessionId(sessionId)) {
    if (TError marked = markRead(); !marked.isSuccess()) return marked;
    return client_.getTopicManager().clearTopicUnreadCount(sessionId);
  }
  const SessionPtr session = TSessionManager::findSession(sessionId);
  if (!session) {
    LOG_ERROR << "getSession failed for sessionId " << sessionId;
    return {kErrNoSuchSession, ""};
  }
  // What is read here is stored, with the count that follows, before the other devices hear of it.
  if (TError marked = markRead(); !marked.isSuccess()) return marked;
  return reportRead(client_, *session);
}

std::string TChatManagerImpl::getActiveSessionId() { return activeSession_.id(); }

void TChatManagerImpl::enterSession(const std::string& sessionId) {
  activeSession_.open(sessionId);
  if (isTopicSessionId(sessionId)) {
    client_.getTopicManager().enterTopicSession(sessionId);
  } else {
    clearUnreadCount(sessionId);
  }
}

void TChatManagerImpl::quitSession(const std::string& sessionId) {
  activeSession_.close();
  if (isTopicSessionId(sessionId)) {
    client_.getTopicManager().quitTopicSession(sessionId);
  } else {
    clearUnreadCount(sessionId);
  }
}

void TChatManagerImpl::enterReplySession(const std::string& sessionId,
                                         const std::string& parentMsgId, bool mentions) {
  activeReplySession_.open(sessionId);
  cleanReplyUnreadCount(sessionId, parentMsgId, mentions);
}

void TChatManagerImpl::quitReplySession(const std::string& sessionId,
                                        const std::string& parentMsgId, bool mentions) {
  cleanReplyUnreadCount(sessionId, parentMsgId, mentions);
  activeReplySession_.close();
}

void TChatManagerImpl::cleanReplyUnreadCount(const std::string& sessionId,
                                             const std::string& parentMsgId, bool mentions) {
  const MessagePtr parent = findStoredMessage(sessionId, parentMsgId);
  if (!parent) {
    LOG_ERROR << "get message failed for sessionId " << sessionId << " and msgId " << parentMsgId;
    return;
  }
  parent->replyCount = db_.getReplyCount(sessionId, parentMsgId);
  if (!db_.updateMessageColumns(parent, {MessageColumn::ReplyCount}) ||
      !db_.markMessagesRead(sessionId, parentMsgId, mentions)) {
    LOG_ERROR << "read marks of the thread of " << parentMsgId << " not stored";
  }
}

void TChatManagerImpl::enterAtSession(const std::string& sessionId) {
  activeAtSession_.open(sessionId);
  markMentionsRead(sessionId);
}

void TChatManagerImpl::quitAtSession(const std::string& sessionId) {
  markMentionsRead(sessionId);
  activeAtSession_.close();
}

void TChatManagerImpl::markMentionsRead(const std::string& sessionId) {
  if (!db_.markMessagesRead(sessionId, /*parentId=*/{}, /*withMentions=*/true)) {
    LOG_ERROR << "read marks of the mentions of " << sessionId << " not stored";
    return;
  }
  refreshAtMsgCount(sessionId);
}

void TChatManagerImpl::refreshAtMsgCount(const std::string& sessionId) {
  if (const SessionPtr session = TSessionManager::findSession(sessionId)) {
    listeners_.post (&IChatListener::onGroupAtMsgCountChanged)(sessionId, session->groupAtMsgCount);
  }
}

void TChatManagerImpl::updateAtMsgCountForMessage(const TMessage& message) {
  if (!message.parentMsgId.empty()) return;
  if (!mentionListNames(message.atQuarids, sessionOwner(message.sessionId))) return;
  refreshAtMsgCount(message.sessionId);
}

int TChatManagerImpl::getQuaridUnreadCount(const std::string& quarid) {
  int64_t total = 0;
  for (const std::string& own : quarid.empty() ? client_.getLoggedInQuarids() : std::set{quarid}) {
    total += TSessionManager::getTotalUnreadCount(own);
    total += db_.getTopicUnreadReplyCount(own);
  }
  return static_cast<int>(std::min<int64_t>(total, std::numeric_limits<int>::max()));
}

int TChatManagerImpl::getSessionUnreadCount(const std::string& sessionId,
                                            const std::string& parentMsgId, bool mentions) {
  return db_.countUnreadCheckpoints(sessionId, parentMsgId, mentions);
}

std::string TChatManagerImpl::getLastReadMsgID(const std::string& sessionId,
                                               const std::string& parentMsgId, bool mentions) {
  std::string msgId;
  db_.getLastReadCheckpointMsgId(sessionId, msgId, parentMsgId, mentions);
  return msgId;
}

}  // namespace lvrx
