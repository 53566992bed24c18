// The one entry for the gateway's chat events.
#include "chat/db/tdbimpl.h"
#include "chat/db/unreadrule.h"
#include "chat/message/chatevents.h"
#include "chat/message/tchatmanager.h"
#include "chat/session/sessionchanges.h"
#include "chat/session/tsessionmanager.h"
#include "common/ids.h"
#include "common/json.h"
#include "connect/lvrxevents.h"
#include "tlog/log.h"

namespace lvrx {

void TChatManagerImpl::messageRecv(const Header& header, const Event& event, bool offline) {
  const std::lock_guard lock(eventMutex_);
  if (const TError result = dispatchEvent(header, event, offline); !result.isSuccess()) {
    LOG_WARNING << "chat event not applied. packetId:" << header.packetId << result;
  }
}

TError TChatManagerImpl::dispatchEvent(const Header& header, const Event& event, bool offline) {
  switch (readInt(event, "eventType", LVRX_EVENT_UNKNOWN)) {
    case LVRX_EVENT_UNREAD_CLEAR:
      return onUnreadClear(header, event);
    case LVRX_EVENT_SEND_MSG:
      return onRecvNewMessage(header, event, MsgType::Normal, offline);
    case LVRX_EVENT_MSG_READ_AFTER_BURN:
      return onRecvNewMessage(header, event, MsgType::BurnAfterReading, offline);
    case LVRX_EVENT_GROUP_AT_MESSAGE:
      return onRecvGroupChatMsg(header, event, MsgType::Normal, offline);
    case LVRX_EVENT_MSG_REVOKED:
    case LVRX_EVENT_MSG_REPLY_REVOKED:
      return onRevokeMessage(header, event);
    case LVRX_EVENT_MSG_BURNED:
      return onMessageBurned(header, event);
    case LVRX_EVENT_MSG_DELETED:
    case LVRX_EVENT_MSG_REPLY_DELETED:
    case LVRX_EVENT_GROUP_AT_MESSAGE_DELETED:
      return onMessageDeleted(header, event);
    case LVRX_EVENT_MSG_REPLY:
      return onRecvReply(header, event, offline);
    case LVRX_EVENT_GROUP_SESSION_ARCHIVED:
    case LVRX_EVENT_TOPIC_SESSION_ARCHIVED:
    case LVRX_EVENT_SINGLE_SESSION_ARCHIVED:
      return onSessionArchiveChanged(header, event, /*archived=*/true);
    case LVRX_EVENT_GROUP_SESSION_UNARCHIVED:
    case LVRX_EVENT_TOPIC_SESSION_UNARCHIVED:
    case LVRX_EVENT_SINGLE_SESSION_UNARCHIVED:
      return onSessionArchiveChanged(header, event, /*archived=*/false);
    case LVRX_EVENT_GROUP_MSG_STICKED:
      return onGroupMsgSticked(header, event, /*sticked=*/true);
    case LVRX_EVENT_GROUP_MSG_UNSTICKED:
      return onGroupMsgSticked(header, event, /*sticked=*/false);
    // The protocol's names for muting mean the opposite in groups and in single chats.
    case LVRX_EVENT_GROUP_SESSION_DISTURB:
      return onGroupSessionDisturb(header, event, /*on=*/true);
    case LVRX_EVENT_GROUP_SESSION_NO_DISTURB:
      return onGroupSessionDisturb(header, event, /*on=*/false);
    case LVRX_EVENT_S_NO_DISTURB:
      return onSingleSessionDisturb(header, event, /*on=*/true);
    case LVRX_EVENT_S_DISTURB:
      return onSingleSessionDisturb(header, event, /*on=*/false);
    default:
      return {};
  }
}

// A clear covers what had arrived when it was made. One that comes late, by a pull, leaves unread
// and counted what later events brought.
TError TChatManagerImpl::onUnreadClear(const Header& header, const Event& event) {
  const std::string group = readString(event, "groupQuarid");
  const std::string sessionId =
      group.empty() ? peerSessionOf(header.receiver, event) : makeSessionId(header.receiver, group);
  if (!TSessionManager::findSession(sessionId)) return {};
  // A number far past what the gateway has given breaks its order, and cannot tell which later
  // arrivals the clear covers: it covers what is stored now, and nothing that comes after.
  const int64_t eventSeqId = readInt64(event, "eventSeqId");
  const int64_t cursor = db_.eventCursor(header.receiver, header.targetAddress);
  const unread::ClearEvent clear = eventSeqId > cursor + kEventNumberReach
                                       ? unread::ClearEvent{}
                                       : unread::ClearEvent{eventSeqId, header.targetAddress};
  if (!db_.clearUnread(sessionId, clear)) {
    return {kErrSessionNotSaved, "unread clear not stored"};
  }
  // The session as the clear left it.
  if (const SessionPtr session = TSessionManager::findSession(sessionId)) {
    listeners_.post (&IChatListener::onSyncUnreadCount)({session});
  }
  return {};
}

}  // namespace lvrx
