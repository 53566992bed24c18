// Events about messages and sessions that exist already.
#include "chat/db/tdbimpl.h"
#include "chat/message/chaterrors.h"
#include "chat/message/chatevents.h"
#include "chat/message/messagestore.h"
#include "chat/message/tchatmanager.h"
#include "chat/message/withdrawalsteps.h"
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

}  // namespace

TError TChatManagerImpl::onRevokeMessage(const Header& header, const Event& event) {
  MessagePtr message;
  const TError found =
      findSubject("onRevokeMessage", header.receiver, event, AliveStatus::Revoked, message);
  if (!found.isSuccess()) return found;
  const Withdrawn withdrawn =
      withdrawMessage(message->sessionId, message->msgId, AliveStatus::Revoked);
  if (!withdrawn.before) return {kErrMessageNotSaved, ""};
  if (!withdrawn.changed) {
    LOG_WARNING << "duplicated revoke notification packetId:" << header.packetId;
    return {};
  }
  const TMessage& before = *withdrawn.before;
  uncountWithdrawn(before);
  updateAtMsgCountForMessage(before);
  listeners_.post (&IChatListener::onMsgRevoked)(before.sessionId, before.msgId);
  return {};
}

TError TChatManagerImpl::onMessageBurned(const Header& header, const Event& event) {
  MessagePtr message;
  const TError found =
      findSubject("onMessageBurned", header.receiver, event, AliveStatus::Burned, message);
  if (!found.isSuccess()) return found;
  // Only a message to be read once burns, by a notice as by the command.
  if (message->msgType != MsgType::BurnAfterReading) {
    LOG_WARNING << "burn notification of a message not to be read once, packetId:"
                << header.packetId;
    return {kErrMessageNotFound, "not a burn message"};
  }
  // The reader's other devices forget the text, as the one that burned it did.
  const Withdrawn withdrawn =
      withdrawMessage(message->sessionId, message->msgId, AliveStatus::Burned);
  if (!withdrawn.before) return {kErrMessageNotSaved, ""};
  if (!withdrawn.changed) {
    LOG_WARNING << "duplicated burned notification packetId:" << header.packetId;
    return {};
  }
  uncountWithdrawn(*withdrawn.before);
  listeners_.post (&IChatListener::onMsgBurned)(message->sessionId, message->msgId);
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
  // A delete is applied again: it announces again, but takes nothing off twice.
  const MessagePtr before = withdrawMessage(sessionId, msgId, AliveStatus::Deleted).before;
  if (!before) return;
  uncountWithdrawn(*before);
  updateAtMsgCountForMessage(*before);
  listeners_.post (&IChatListener::onMsgDeleted)(sessionId, msgId);
}

void TChatManagerImpl::uncountWithdrawn(const TMessage& before) {
  if (!before.parentMsgId.empty()) uncountReply(before);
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
    setPin(*session, sticked ? msgId : "");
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
