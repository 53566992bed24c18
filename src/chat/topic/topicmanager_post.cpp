// Posting topics and replies. Each is stored as being sent, delivered, and then given its outcome;
// a failed one may be sent again under the same id.

#include "chat/codec/commalist.h"
#include "chat/db/tdbimpl.h"
#include "chat/topic/topicdelivery.h"
#include "chat/topic/topicerrors.h"
#include "chat/topic/topicmanager.h"
#include "chat/topic/topicrecords.h"
#include "common/clock.h"
#include "common/ids.h"

namespace lvrx {
namespace {

std::string topicSessionOf(const TMessage& post) {
  return post.sessionId.empty() ? makeSessionId(post.from, post.msgId) : post.sessionId;
}

int64_t nextTopicSeqId(const std::string& myQuarid) {
  TopicPtr latest;
  return LVRXDBImpl::getInstance().getLatestTopic(myQuarid, latest) ? latest->seqId + 1 : 1;
}

// A resend keeps its place and its counters: those who got the first attempt may have replied.
bool storeOutgoingTopic(const std::string& title, const TMessage& post, const BatchPlan& plan) {
  TopicPtr topic = findOrMakeTopic(topicSessionOf(post));
  const int64_t storedSeqId = topic->seqId;
  topicFromMessage(post, topic);
  if (topic->seqId == 0) topic->seqId = storedSeqId;
  if (topic->seqId == 0) topic->seqId = nextTopicSeqId(topic->myQuarid);
  setTitle(*topic, title);
  if (!plan.receivers.empty()) topic->receiverQuarids = joinWithComma(plan.receivers);
  topic->ccQuarids = joinWithComma(plan.cc);
  if (topic->createTime == 0) topic->createTime = nowMillis();
  topic->aliveStatus = AliveStatus::Live;
  topic->status = SendStatus::Sending;
  return LVRXDBImpl::getInstance().upsertTopic(topic);
}

SendStatus statusAfter(const TError& outcome) {
  return outcome.isSuccess() ? SendStatus::Sent : SendStatus::Failed;
}

}  // namespace

TError TopicManagerImpl::postTopicMessage(const std::string& title, const MessagePtr& message,
                                          const std::vector<std::string>& receivers,
                                          const std::vector<std::string>& cc) {
  if (!message) return {kErrBadParameter, ""};
  const std::string sessionId = topicSessionOf(*message);
  if (!isTopicId(sessionPeer(sessionId))) return {kErrBadParameter, "the topic id is an address"};
  BatchPlan plan;
  TError ready = makeBatchPacks(client_, message->from, receivers, cc, plan);
  if (!ready.isSuccess()) return ready;
  ready = inTopicTransaction(sessionId, [&] { return storeOutgoingTopic(title, *message, plan); });
  if (!ready.isSuccess()) return ready;

  const TopicParcel parcel{.command = CMD_TOPIC_NEW_TOPIC,
                           .topicId = sessionPeer(sessionId),
                           .msgId = sessionPeer(sessionId),
                           .title = title,
                           .payload = message->toPayloadJson()};
  TopicDelivery delivery(client_, plan, parcel);
  const TError outcome = delivery.send([&](int64_t& seqId) {
    TopicPtr fetched;
    const TError result = getTopicFromServer(sessionId, fetched);
    if (fetched) seqId = fetched->seqId;
    return result;
  });

  changeTopic(sessionId, [&](TTopic& topic) {
    topic.status = statusAfter(outcome);
    if (!outcome.isSuccess()) return;
    if (delivery.seqId() > 0) topic.seqId = delivery.seqId();
    topic.readed = 1;
  });
  return outcome;
}

TError TopicManagerImpl::replyTopic(const MessagePtr& reply) {
  if (!reply) return {kErrBadParameter, ""};
  const TopicPtr topic = findTopic(reply->sessionId);
  if (!topic) return {kErrNoSuchTopic, ""};
  const std::vector<std::string> recipients = reply->atQuarids.empty()
                                                  ? otherParticipants(*topic, reply->from)
                                                  : splitByComma(reply->atQuarids);
  BatchPlan plan;
  TError ready = makeBatchPacks(client_, reply->from, recipients, {}, plan);
  if (ready.isSuccess()) ready = storeOutgoingReply(reply);
  if (!ready.isSuccess()) return ready;

  const TopicParcel parcel{.command = CMD_TOPIC_REPLY,
                           .topicId = reply->parentMsgId,
                           .msgId = reply->msgId,
                           .payload = reply->toPayloadJson()};
  TopicDelivery delivery(client_, plan, parcel);
  const TError outcome = delivery.send([&](int64_t& seqId) {
    MessageList fetched;
    const TError result =
        getTopicReplyDetailByMsgIds(reply->from, parcel.topicId, {parcel.msgId}, fetched);
    if (!fetched.empty()) seqId = static_cast<int64_t>(fetched.front()->seqId);
    return result;
  });

  reply->status = statusAfter(outcome);
  std::set columns{MessageColumn::Status};
  if (outcome.isSuccess() && delivery.seqId() > 0) {
    reply->seqId = static_cast<uint64_t>(delivery.seqId());
    columns.insert(MessageColumn::SeqId);
  }
  LVRXDBImpl::getInstance().updateMessageColumns(reply, columns);
  return outcome;
}

TError TopicManagerImpl::storeOutgoingReply(const MessagePtr& reply) {
  if (reply->timestamp == 0) reply->timestamp = nowMillis();
  if (reply->parentMsgId.empty()) reply->parentMsgId = sessionPeer(reply->sessionId);
  reply->status = SendStatus::Sending;
  reply->chatType = ChatType::Topic;

  return inTopicTransaction(reply->sessionId, [&] {
    const MessagePtr earlier = findReply(reply->sessionId, reply->msgId);
    if (!saveTopicReply(reply).isSuccess()) return false;
    if (earlier && earlier->aliveStatus == AliveStatus::Live) return true;
    return changeTopic(reply->sessionId, [&](TTopic& topic) {
      raiseCounter(topic.replyCount);
      topic.lastMsgId = reply->msgId;
      topic.lastMsgTime = reply->timestamp;
    });
  });
}

}  // namespace lvrx
