// Topic events. Any of them may arrive twice, pushed and then pulled, or echo what this device did.

#include "chat/api/ichatmanager.h"
#include "chat/codec/carriedframe.h"
#include "chat/db/tdbimpl.h"
#include "chat/db/unreadrule.h"
#include "chat/model/seqid.h"
#include "chat/session/arrival.h"
#include "chat/topic/topiccipher.h"
#include "chat/topic/topicmanager.h"
#include "chat/topic/topicrecords.h"
#include "common/ids.h"
#include "common/json.h"
#include "common/text.h"
#include "connect/lvrxevents.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

// The decrypted "message" of an event, or null. `what` names it in the log.
MessagePtr openEvent(IClient& client, const std::string& myQuarid, const Json::Value& event,
                     const std::string& what) {
  std::string payload;
  if (!decryptonContent(client, myQuarid, takeFrameText(event, "message"), payload).isSuccess()) {
    LOG_ERROR << "failed to decrypt payload " << what;
    return nullptr;
  }
  MessagePtr message;
  if (!parseMessagePayload(payload, message).isSuccess()) {
    LOG_ERROR << "failed to parse payload json:" << what;
    return nullptr;
  }
  message->to = myQuarid;
  message->chatType = ChatType::Topic;
  message->status = SendStatus::Sent;
  return message;
}

// The post of a new-topic event, or null.
MessagePtr parseTopicJson(IClient& client, const std::string& myQuarid, const Json::Value& event) {
  const std::string topicId = readString(event, "topicId");
  MessagePtr post = openEvent(client, myQuarid, event, "topic:" + topicId);
  if (!post) return nullptr;
  if (readArray(event, "receivers").empty() && readArray(event, "cc").empty()) {
    LOG_ERROR << "failed to get recv or cc";
    return nullptr;
  }
  post->sessionId = makeSessionId(myQuarid, topicId);
  post->msgId = topicId;
  post->from = readString(event, "from", post->from);  // The payload could name anybody.
  post->timestamp = readInt64(event, "timestamp");
  return post;
}

MessagePtr parseReplyJson(IClient& client, const QZLVRXHeader& header, const Json::Value& event) {
  MessagePtr reply = openEvent(client, header.receiver, event, "message:" + header.packetId);
  if (!reply) return nullptr;
  for (const char* key : {"topicId", "parentMsgId"}) {
    if (reply->parentMsgId.empty()) reply->parentMsgId = readString(event, key);
  }
  if (!isTopicId(reply->parentMsgId)) return nullptr;
  reply->sessionId = makeSessionId(header.receiver, reply->parentMsgId);
  reply->seqId = static_cast<uint64_t>(toLocalSeqId(readInt64(event, "seqId", 1)));
  reply->timestamp = readInt64(event, "timestamp", reply->timestamp);
  return reply;
}

// A reply that is stored already takes only its place from the event; `reply` becomes that row.
// One that a fetch stored first arrives now: it takes whether it counts from the event too.
bool storeIncomingReply(MessagePtr& reply, bool wasFetched, bool& isNew) {
  MessagePtr stored = findReply(reply->sessionId, reply->msgId);
  isNew = !stored;
  if (stored) {
    if (stored->from != reply->from) return false;
    stored->seqId = reply->seqId;
    stored->timestamp = reply->timestamp;
    stored->status = SendStatus::Sent;
    if (wasFetched) stored->readed = reply->readed;
    reply = std::move(stored);
    return LVRXDBImpl::getInstance().saveMessage(reply);
  }
  return LVRXDBImpl::getInstance().saveToAnnounce(reply);
}

}  // namespace

void TopicManagerImpl::handleTopicEvent(const QZLVRXHeader& header, const Json::Value& event) {
  if (!isTopicId(readString(event, "topicId"))) return;
  const std::lock_guard lock(eventMutex_);
  switch (readInt(event, "eventType", LVRX_EVENT_UNKNOWN)) {
    case LVRX_EVENT_NEW_TOPIC:
      return handleNewTopic(header.receiver, event);
    case LVRX_EVENT_TOPIC_REPLY:
      return handleTopicReply(header, event);
    case LVRX_EVENT_TOPIC_REPLY_REVOKED:
      return handleTopicReplyRevokOrDelete(header.receiver, event, AliveStatus::Revoked);
    case LVRX_EVENT_TOPIC_REPLY_DELETED:
      return handleTopicReplyRevokOrDelete(header.receiver, event, AliveStatus::Deleted);
    case LVRX_EVENT_TOPIC_DELETED:
      return handleTopicDelete(header.receiver, event);
    default:
      return;
  }
}

void TopicManagerImpl::handleNewTopic(const std::string& myQuarid, const Json::Value& event) {
  const MessagePtr post = parseTopicJson(client_, myQuarid, event);
  if (!post) return;
  // A session id without a peer stands for the account's list of topics.
  const bool isListOpen = client_.getChatManager().getActiveSessionId() == myQuarid + ":";
  bool isNew = false;
  bool wasFetched = false;
  inTopicTransaction(post->sessionId, [&] {
    LVRXDBImpl& db = LVRXDBImpl::getInstance();
    // A topic new here waits to be announced, like a message; the note names it by its id.
    isNew = !findTopic(post->sessionId);
    wasFetched = !isNew && db.takeFetchedFirst(*post);
    const TopicPtr topic = findOrMakeTopic(post->sessionId);
    readTopicPost(event, *post, *topic);
    topic->proposerQuarid = readString(event, "from");
    topic->seqId = toLocalSeqId(readInt64(event, "topicSeqId"));
    if (isListOpen) topic->readed = 1;
    return (!isNew || db.noteUnannounced(*post)) && db.saveTopic(topic);
  });
  // Another's topic that is stored here was announced when it was stored, by its event or by the
  // fetch that stored it first; an own one's echo tells its place, unless a fetch stored it first.
  if (isNew || (!wasFetched && equalsIgnoreCase(readString(event, "from"), myQuarid))) {
    listeners_.post (&ITopicListener::onRecvNewTopicMessage)(post);
  }
}

void TopicManagerImpl::handleTopicReply(const QZLVRXHeader& header, const Json::Value& event) {
  MessagePtr reply = parseReplyJson(client_, header, event);
  if (!reply) return;
  const std::string sessionId = reply->sessionId;
  // The row keeps whether it counts, so that a revoke knows whether it was counted: a copy of one's
  // own reply is stored read, and another's that arrives while the topic is open, or blacklisted.
  reply->readed = unread::isOwn(*reply);
  settleArrival(*reply, isOpenTopic(sessionId));
  bool isNew = false;
  bool wasFetched = false;
  if (!inTopicTransaction(sessionId, [&] {
         wasFetched = LVRXDBImpl::getInstance().takeFetchedFirst(*reply);
         return storeIncomingReply(reply, wasFetched, isNew);
       }).isSuccess()) {
    LOG_ERROR << "failed to store topic reply:" << reply->msgId;
    return;
  }

  // The counters of a topic that is fetched now include this reply.
  TopicPtr topic = findTopic(sessionId);
  const bool wasStored = topic != nullptr;
  if (!wasStored && !getTopicFromServer(sessionId, topic).isSuccess()) return;
  // A reply withdrawn before it came is not counted. One that a fetch stored first is counted as it
  // arrives, unless the topic's counters that a fetch took include it.
  if ((isNew || wasFetched) && reply->aliveStatus == AliveStatus::Live) {
    changeTopic(sessionId, [&](TTopic& stored) {
      noteIncomingReply(*reply, wasStored && !wasCountedByFetch(*reply), stored);
      *topic = stored;
    });
  }
  // The same for a reply; the gateway's copy of an own one tells its place, unless a fetch, which
  // announced it, stored it first.
  const bool isOwnEcho = !wasFetched && equalsIgnoreCase(reply->from, header.receiver);
  if (reply->aliveStatus == AliveStatus::Live && (isNew || isOwnEcho)) {
    listeners_.post (&ITopicListener::onRecvTopicReply)(topicAsMessage(*topic), reply);
  }
}

bool TopicManagerImpl::wasCountedByFetch(const TMessage& reply) const {
  const std::lock_guard lock(stateMutex_);
  const auto fetched = fetchedReplyCounts_.find(reply.sessionId);
  return fetched != fetchedReplyCounts_.end() &&
         toServerSeqId(static_cast<int64_t>(reply.seqId)) <= fetched->second;
}

void TopicManagerImpl::noteIncomingReply(const TMessage& reply, bool count, TTopic& topic) const {
  if (topic.aliveStatus >= AliveStatus::Trashed) topic.aliveStatus = AliveStatus::Live;
  topic.lastMsgId = reply.msgId;
  topic.lastMsgTime = reply.timestamp;
  if (!count) return;
  raiseCounter(topic.replyCount);
}

void TopicManagerImpl::handleTopicReplyRevokOrDelete(const std::string& myQuarid,
                                                     const Json::Value& event, AliveStatus state) {
  const std::string sessionId = makeSessionId(myQuarid, readString(event, "topicId"));
  const std::string msgId = readString(event, "msgId");
  if (sessionId.empty() || msgId.empty()) {
    LOG_ERROR << " handleTopicReplyRevokOrDelete, msgId or topicId can't be empty";
    return;
  }

  bool isTopicListed = false;
  const TError applied = inTopicTransaction(sessionId, [&] {
    const MessagePtr reply = findReply(sessionId, msgId);
    if (!reply) {
      LOG_ERROR << " handleTopicReplyRevokOrDelete, can't find message, sessionId:" << sessionId
                << " msgId:" << msgId;
      // A revoke may come before its reply, which then is stored revoked. Another's delete is not
      // heeded, and one's own reply cannot be told from another's before it comes.
      return state == AliveStatus::Revoked &&
             LVRXDBImpl::getInstance().rememberWithdrawal(sessionId, msgId, state);
    }
    if (state == AliveStatus::Deleted && !unread::isOwn(*reply)) {
      LOG_ERROR << " some one deleted a his msg, I don't care";
      return false;
    }
    const TopicPtr topic = findTopic(sessionId);
    isTopicListed = topic && topic->aliveStatus == AliveStatus::Live;
    return withdrawReply(reply, state, WithdrawnBy::Notice);
  });
  if (!applied.isSuccess() || !isTopicListed) return;
  listeners_.post(state == AliveStatus::Deleted
                      ? &ITopicListener::onTopicReplyDeleted
                      : &ITopicListener::onTopicReplyRevoked)(sessionId, msgId);
}

void TopicManagerImpl::handleTopicDelete(const std::string& myQuarid, const Json::Value& event) {
  const std::string sessionId = makeSessionId(myQuarid, readString(event, "topicId"));
  LVRXDBImpl::getInstance().deleteTopic(sessionId, /*removeRow=*/true);
  listeners_.post (&ITopicListener::onTopicDelete)(sessionId);
}

}  // namespace lvrx
