// Events about messages and sessions that exist already.
#include "chat/db/tdbimpl.h"
#include "chat/db/unreadrule.h"
#include "chat/message/chaterrors.h"
#include "chat/message/chatevents.h"
#include "chat/message/messagestore.h"
#include "chat/message/tchatmanager.h"
#include "chat/message/withdrawal.h"
#include "chat/session/sessionchanges.h"
#include "chat/session/tsessionmanager.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

// The stored message that a revoke or a burn (`state`) is about. One that is not stored yet takes
// the state when it comes.
TError findSubject(const std::string& handler, const std::string& own, const Json::Value& event,
                   AliveStatus state, MessagePtr& message) {
  const std::string sessionId = peerSessionOf(own, event);
  const std::string msgId = readString(event, "msgId");
  if (msgId.empty()) return {kErrMissingMsgId, handler + ", msgId can't be empty"};
  message = findOrRemember(sessionId, msgId, state);
  if (message) return {};
  return {kErrMessageNotFound,
          handler + ", can't find message, sessionId:" + sessionId + " msgId:" + msgId};
}

void uncountRevokedReply(const TMessage& reply) {
  reply.chatType != ChatType::Topic ? uncountAtParent(reply) : uncountAtTopic(reply);
}

}  // namespace

TError TChatManagerImpl::onRevokeMessage(const Header& header, const Event& event) {
  MessagePtr message;
  const TError found =
      findSubject("onRevokeMessage", header.receiver, event, AliveStatus::Revoked, message);
  if (!found.isSuccess()) return found;
  if (message->aliveStatus == AliveStatus::Revoked) {
    LOG_WARNING << "duplicated revoke notification packetId:" << header.packetId;
    return {};
  }
  const MessagePtr before =
      withdrawMessage(message->sessionId, message->msgId, AliveStatus::Revoked);
  if (!before) return {kErrMessageNotSaved, ""};

  if (!isWithdrawn(*before) && !before->parentMsgId.empty()) uncountRevokedReply(*before);
  updateAtMsgCountForMessage(*before);
  listeners_.post (&IChatListener::onMsgRevoked)(before->sessionId, before->msgId);
  return {};
}

TError TChatManagerImpl::onMessageBurned(const Header& header, const Event& event) {
  MessagePtr message;
  const TError found =
      findSubject("onMessageBurned", header.receiver, event, AliveStatus::Burned, message);
  if (!found.isSuccess()) return found;
  if (message->aliveStatus == AliveStatus::Burned) {
    LOG_WARNING << "duplicated burned notification packetId:" << header.packetId;
    return {};
  }
  // The reader's other devices forget the text, as the one that burned it did.
  const MessagePtr before =
      withdrawMessage(message->sessionId, message->msgId, AliveStatus::Burned);
  if (!before) return {kErrMessageNotSaved, ""};

  uncountBurned(*before);
  listeners_.post (&IChatListener::onMsgBurned)(before->sessionId, before->msgId);
  return {};
}

TError TChatManagerImpl::onMessageDeleted(const Header& header, const Event& event) {
  const std::string sessionId = peerSessionOf(header.receiver, event);
  for (const std::string& msgId : stringsOf(member(event, "msgIds"))) {
    deleteMessageByNotice(sessionId, msgId);
  }
  if (hasMember(event, "msgId")) deleteMessageByNotice(sessionId, readString(event, "msgId"));
  return {};
}

void TChatManagerImpl::deleteMessageByNotice(const std::string& sessionId,
                                             const std::string& msgId) {
  if (!findOrRemember(sessionId, msgId, AliveStatus::Deleted)) return;
  const MessagePtr before = withdrawMessage(sessionId, msgId, AliveStatus::Deleted);
  if (!before) return;
  // A live reply leaves its parent's replies, read or not, as a delete here takes it off.
  if (!isWithdrawn(*before) && !before->parentMsgId.empty()) uncountAtParent(*before);
  updateAtMsgCountForMessage(*before);
  listeners_.post (&IChatListener::onMsgDeleted)(sessionId, msgId);
}

void TChatManagerImpl::uncountBurned(const TMessage& before) {
  if (!isWithdrawn(before) && !before.parentMsgId.empty()) uncountAtParent(before);
}

TError TChatManagerImpl::onSessionArchiveChanged(const Header& header, const Event& event,
                                                 bool archived) {
  const std::string peer = readString(event, "topicId", groupOf(event));
  const std::string sessionId =
      peer.empty() ? peerSessionOf(header.receiver, event) : makeSessionId(header.receiver, peer);
  setSessionStatusFlag(sessionId, kStatusArchived, archived, KeptBy::ServerToldUs);
  listeners_.post (&IChatListener::onSessionArchived)(sessionId, archived);
  return {};
}

TError TChatManagerImpl::onGroupSessionDisturb(const Header& header, const Event& event, bool on) {
  return onSessionDisturb(header.receiver, groupOf(event), on);
}

TError TChatManagerImpl::onSingleSessionDisturb(const Header& header, const Event& event, bool on) {
  return onSessionDisturb(header.receiver, readString(event, "from"), on);
}

TError TChatManagerImpl::onSessionDisturb(const std::string& own, const std::string& peer,
                                          bool on) {
  if (peer.empty()) return {};
  const std::string sessionId = makeSessionId(own, peer);
  setSessionStatusFlag(sessionId, kStatusNoDisturb, on, KeptBy::ServerToldUs);
  listeners_.post (&IChatListener::onDisturbed)(sessionId, on);
  return {};
}

TError TChatManagerImpl::onGroupMsgSticked(const Header& header, const Event& event, bool sticked) {
  const std::string sessionId = makeSessionId(header.receiver, groupOf(event));
  const std::string msgId = readString(event, "msgId");
  if (const SessionPtr session = TSessionManager::findSession(sessionId)) {
    setParams(*session, {.stickMsgId = sticked ? msgId : ""});
  }
  client_.postMessageTask(trace_task([=, this] { announceSticked(sessionId, msgId, sticked); }));
  return {};
}

void TChatManagerImpl::announceSticked(const std::string& sessionId, const std::string& msgId,
                                       bool sticked) {
  MessagePtr message = findStoredMessage(sessionId, msgId);
  if (!message) {
    message = fetchGroupMessage(sessionId, msgId);
    if (!message) {
      LOG_ERROR << "failed to get stiked msg:" << msgId << " in group:" << sessionPeer(sessionId);
      return;
    }
  }
  listeners_.post (&IChatListener::onMsgSticked)(message, sticked);
}

}  // namespace lvrx
