/*
 * Carries out the topic operations on the local database and keeps track of which topic is open. A
 * post is a message to callers but a topic row in the database, so saving converts it with
 * topicFromMessage and reading goes through viewTopic. Entering or quitting a topic first changes
 * the open session under stateMutex_ and then clears the unread count. The handling of incoming
 * replies asks isOpenTopic, so that a reply to the open topic is stored read.
 */
#include "chat/topic/topicmanager.h"

#include "chat/codec/contacthelpers.h"
#include "chat/codec/gatewayrequest.h"
#include "chat/db/tdbimpl.h"
#include "chat/model/seqid.h"
#include "chat/model/tcontact.h"
#include "chat/topic/topicerrors.h"
#include "chat/topic/topicrecords.h"
#include "common/clock.h"
#include "common/ids.h"
#include "common/json.h"

namespace lvrx {
namespace {

// Callers may pass the result of a lookup unchecked: null becomes kErrTopicRecordMissing, and
// `message` stays untouched.
TError viewTopic(const TopicPtr& topic, MessagePtr& message) {
  if (!topic) return {kErrTopicRecordMissing, ""};
  messageFromTopic(*topic, message);
  return {};
}

// Behind the newest sibling, and never a number that the gateway could give.
uint64_t nextLocalSeqId(const TMessage& reply) {
  MessagePtr newest;
  if (!LVRXDBImpl::getInstance().getLastMessage(reply.sessionId, newest, /*includeAll=*/true,
                                                reply.parentMsgId, /*bySeqId=*/false,
                                                /*withMentions=*/false, /*includeNotices=*/true)) {
    return 1;
  }
  const uint64_t next = newest->seqId + 1;
  // When the next number could be one of the gateway's, the newest sibling's number is used again.
  // Local numbers can therefore repeat and do not identify a reply.
  return isServerSeqId(static_cast<int64_t>(next)) ? newest->seqId : next;
}

ContactPtr contactOf(const std::string& myQuarid, const std::string& address) {
  ContactPtr contact;
  LVRXDBImpl::getInstance().getContact(myQuarid, address, contact, /*includeGroups=*/true,
                                       /*includeDeleted=*/false);
  if (!contact) {
    // An address that is no contact gets one made on the spot, which is not stored. The result is
    // never null.
    contact = std::make_shared<TContact>();
    contact->quarid = address;
    contact->name = addressUser(address);
  }
  return contact;
}

}  // namespace

TopicManagerImpl::TopicManagerImpl(IClient& client)
    : client_(client), listeners_(client), startTime_(nowMillis()) {}

void TopicManagerImpl::addListener(std::shared_ptr<ITopicListener> listener) {
  listeners_.add(std::move(listener));
}

void TopicManagerImpl::removeListener(const std::shared_ptr<ITopicListener>& listener) {
  listeners_.remove(listener);
}

TError TopicManagerImpl::saveTopicMessage(const MessagePtr& message) {
  if (!message) return {kErrBadParameter, ""};
  LVRXDBImpl& db = LVRXDBImpl::getInstance();
  TopicPtr topic;
  topicFromMessage(*message, topic);
  // Only a topic without a number gets one: if the latest topic has 41, this becomes 42. The first
  // topic of an account keeps 0.
  if (TopicPtr latest; topic->seqId == 0 && db.getLatestTopic(topic->myQuarid, latest)) {
    topic->seqId = latest->seqId + 1;
  }
  return storeResult(db.saveTopic(topic));
}

// Unlike saveTopicMessage, this gives no number to a topic whose seqId is 0.
TError TopicManagerImpl::updateTopicMessage(const MessagePtr& message) {
  if (!message) return {kErrBadParameter, ""};
  TopicPtr topic;
  topicFromMessage(*message, topic);
  return storeResult(LVRXDBImpl::getInstance().upsertTopic(topic));
}

TError TopicManagerImpl::saveTopicReply(const MessagePtr& reply) {
  if (!reply) return {kErrBadParameter, ""};
  LVRXDBImpl& db = LVRXDBImpl::getInstance();
  // The number is written into the caller's own message, which therefore carries it after the
  // call.
  if (reply->seqId == 0) reply->seqId = nextLocalSeqId(*reply);
  const bool stored = db.saveMessage(reply);
  // The refresh comes after the save so that it can take the new row into account. Its outcome
  // does not change the result.
  if (stored) db.refreshTopicLastMessage(reply->sessionId);
  return storeResult(stored);
}

TError TopicManagerImpl::getTopicMessage(const std::string& sessionId, MessagePtr& message) {
  return viewTopic(findTopic(sessionId), message);
}

TError TopicManagerImpl::getLastTopicMessage(const std::string& myQuarid, MessagePtr& message) {
  TopicPtr latest;
  // The return value is not needed: `latest` stays null when nothing is found, and viewTopic
  // reports that.
  LVRXDBImpl::getInstance().getLatestTopic(myQuarid, latest);
  return viewTopic(latest, message);
}

TError TopicManagerImpl::getTopicParticipants(const std::string& sessionId,
                                              TopicParticipants& participants) {
  const TopicPtr topic = findTopic(sessionId);
  if (!topic) return {kErrTopicRecordMissing, ""};
  const std::string myQuarid = sessionOwner(sessionId);
  participants.proposer = contactOf(myQuarid, topic->proposerQuarid);
  if (!topic->receiverQuarids.empty()) {
    loadContactsByQuarids(myQuarid, topic->receiverQuarids, participants.receivers);
  }
  if (topic->ccQuarids.size() > 1) {
    loadContactsByQuarids(myQuarid, topic->ccQuarids, participants.cc);
  }
  return {};
}

TError TopicManagerImpl::clearTopicUnreadCount(const std::string& sessionId) {
  if (!findTopic(sessionId)) return {kErrNoSuchTopic, ""};
  // The replies are read, those with mentions too, and what the server counts beyond them goes;
  // each recounts the topic.
  LVRXDBImpl& db = LVRXDBImpl::getInstance();
  // Each step runs only if the one before it succeeded, and a single failure makes the whole call
  // fail. The code is then the same as for an unknown topic; only the description tells the two
  // apart.
  const bool cleared = db.inTransaction(sessionOwner(sessionId), [&] {
    return db.markMessagesRead(sessionId, sessionPeer(sessionId), /*withMentions=*/false) &&
           db.markMessagesRead(sessionId, sessionPeer(sessionId), /*withMentions=*/true) &&
           db.endServerPart(sessionId, /*mentions=*/false);
  });
  return cleared ? TError() : TError(kErrNoSuchTopic, "read marks not stored");
}

void TopicManagerImpl::enterTopicSession(const std::string& sessionId) {
  // The topic is marked open before its replies are marked read. In the reverse order, a reply
  // that came in between would be stored unread and stay so while the user looks at the topic.
  setOpenTopic(sessionId);
  clearTopicUnreadCount(sessionId);
}

void TopicManagerImpl::quitTopicSession(const std::string& sessionId) {
  setOpenTopic({});
  clearTopicUnreadCount(sessionId);
}

void TopicManagerImpl::setOpenTopic(const std::string& sessionId) {
  const std::lock_guard lock(stateMutex_);
  currentTopicSessionId_ = sessionId;
}

// The answer holds only for the moment of the call, since another thread may open or close a topic
// as soon as the lock is released.
bool TopicManagerImpl::isOpenTopic(const std::string& sessionId) const {
  const std::lock_guard lock(stateMutex_);
  return sessionId == currentTopicSessionId_;
}

bool TopicManagerImpl::claimSweep(const std::string& key) {
  const std::lock_guard lock(stateMutex_);
  // Looking up and inserting are one step under the lock, so of two threads with the same key only
  // one gets true.
  return sweptKeys_.insert(key).second;
}

TError TopicManagerImpl::queryGateway(LvrxCommand command, const std::string& myQuarid,
                                      std::string body, Json::Value& items, SourceLocation origin) {
  const GatewayRequest request{.command = command,
                               .sender = myQuarid,
                               .body = std::move(body),
                               .options = {.link = LinkChoice::Short}};
  Json::Value reply;
  const TError result = askGateway(client_, request, reply, origin);
  // `items` is overwritten even when the request failed, so callers must check the result before
  // they use it.
  items = member(reply, "data");
  return result;
}

}  // namespace lvrx
