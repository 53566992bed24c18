// Replies that arrive: storing them, and counting them at their parents.
#include "chat/codec/carriedframe.h"
#include "chat/codec/groupkind.h"
#include "chat/codec/receivedmessage.h"
#include "chat/db/tdbimpl.h"
#include "chat/db/unreadrule.h"
#include "chat/message/chaterrors.h"
#include "chat/message/chatevents.h"
#include "chat/message/chatrequests.h"
#include "chat/message/messagestore.h"
#include "chat/message/tchatmanager.h"
#include "chat/session/arrival.h"
#include "common/clock.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

// False when the parent is no longer live.
bool countReceivedReply(const TMessage& reply) {
  LVRXDBImpl& db = LVRXDBImpl::getInstance();
  bool isLive = true;
  const bool saved = db.inTransaction(sessionOwner(reply.sessionId), [&] {
    const MessagePtr parent = findStoredMessage(reply.sessionId, reply.parentMsgId);
    isLive = parent && parent->aliveStatus == AliveStatus::Live;
    if (!isLive) return true;
    // A parent that was fetched after the reply was sent includes it.
    if (parent->lastReplyMsgId != reply.msgId) ++parent->replyCount;
    parent->lastReplyMsgId = reply.msgId;
    parent->lastReplyMsgTime = reply.timestamp;
    parent->lastSyncTimestamp = nowMillis();
    using enum MessageColumn;
    return db.updateMessageColumns(
        parent, {ReplyCount, LastReplyMsgId, LastReplyMsgTime, LastSyncTimestamp});
  });
  if (!saved) LOG_ERROR << "failed to save parent message:" << reply.parentMsgId;
  return isLive;
}

}  // namespace

TError TChatManagerImpl::onRecvReply(const Header& header, const Event& event, bool offline) {
  return namesGroup(event) ? onRecvGroupChatReply(header, event, offline)
                           : onRecvSingleChatReply(header, event, offline);
}

TError TChatManagerImpl::onRecvSingleChatReply(const Header& header, const Event& event,
                                               bool offline) {
  const std::string sessionId = peerSessionOf(header.receiver, event);
  if (isRelayed(header) && isPersonsChat(client_, sessionId)) return forgedSender();
  if (const MessagePtr stored = findStoredMessage(sessionId, readString(event, "msgId"))) {
    LOG_WARNING << "reply already in local:" << stored->msgId;
    return {};
  }
  const bool ofDGroup = sessionPeer(sessionId).starts_with("d.");
  return acceptReply(sessionId, ofDGroup ? ChatType::DGroup : ChatType::Single, event, offline);
}

TError TChatManagerImpl::onRecvGroupChatReply(const Header& header, const Event& event,
                                              bool offline) {
  const std::string group = groupOf(event);
  const std::string sessionId = makeSessionId(header.receiver, group);
  if (isPersonsChat(client_, sessionId)) return forgedSender();
  const MessagePtr stored = findStoredMessage(sessionId, readString(event, "msgId"));
  if (!stored) {
    return acceptReply(sessionId, groupChatType(client_, group, sessionId), event, offline);
  }

  if (hasMember(event, "seqId")) {
    stored->seqId = readUInt64(event, "seqId");
    scaleSeqId(*stored);
    db_.updateMessageColumns(stored, {MessageColumn::SeqId});
  }
  LOG_WARNING << "reply already in local:" << stored->msgId;
  return {};
}

// A reply that cannot be read is neither stored nor announced, but its parent still counts it.
TError TChatManagerImpl::acceptReply(const std::string& sessionId, ChatType chatType,
                                     const Event& event, bool offline) {
  const std::string own = sessionOwner(sessionId);
  MessagePtr reply;
  const bool isReadable =
      parseMessage(client_, own, sessionPeer(sessionId), event, reply, chatType).isSuccess();
  if (reply->parentMsgId.empty()) reply->parentMsgId = readString(event, "parentMsgId");
  if (reply->parentMsgId.empty()) return {kErrMessageNotFound, ""};
  scaleSeqId(*reply);
  // A copy of one's own reply is stored read; another's counts in its thread unless the thread is
  // open or the session blacklisted.
  reply->readed = unread::isOwn(*reply);
  reply->isOffline = offline;
  settleArrival(*reply, activeReplySession_.is(sessionId));
  if (isReadable && !db_.saveToAnnounce(reply))
    return {kErrMessageNotSaved, "fail to save message"};
  // Withdrawn before it came: its parent does not count it.
  if (isReadable && reply->aliveStatus != AliveStatus::Live) {
    if (isListed(*reply)) notifyNewMessage(reply);
    return {};
  }

  if (!ensureParent(*reply, event)) {
    LOG_ERROR << "message not found both in local db and server:" << reply->parentMsgId;
    return {};
  }
  if (!countReceivedReply(*reply)) {
    LOG_WARNING << "message is deleted or revoked:" << reply->parentMsgId;
    return {kErrMessageNotFound, ""};
  }
  if (isReadable) notifyNewMessage(reply);
  return {};
}

bool TChatManagerImpl::ensureParent(const TMessage& reply, const Event& event) {
  const std::string& sessionId = reply.sessionId;
  if (findStoredMessage(sessionId, reply.parentMsgId)) return true;
  if (namesGroup(event)) {
    return fetchGroupMessage(sessionId, reply.parentMsgId) != nullptr;
  }
  MessageList fetched;
  getMsgDetailByMsgIds(sessionOwner(sessionId), sessionPeer(sessionId), {reply.parentMsgId},
                       fetched);
  return !fetched.empty();
}

}  // namespace lvrx
