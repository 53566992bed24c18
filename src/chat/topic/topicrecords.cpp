/*
 * Reads and changes stored topics and replies through the one LVRXDBImpl instance. changeTopic()
 * does the whole cycle of reading, changing and saving in a transaction, which
 * inTopicTransaction() opens for the owner of the session and turns into a TError. The other
 * helpers fill or adjust objects in memory, or do single steps that a caller combines inside such
 * a transaction.
 */
#include "chat/topic/topicrecords.h"

#include <algorithm>
#include <limits>

#include "chat/codec/commalist.h"
#include "chat/db/tdbimpl.h"
#include "chat/model/seqid.h"
#include "chat/topic/topicerrors.h"
#include "common/ids.h"
#include "common/pinyin.h"
#include "common/text.h"
#include "tlog/log.h"

namespace lvrx {

bool isTopicId(const std::string& id) {
  if (!contains(id, "@")) return true;
  LOG_ERROR << "refused an address as topic id:" << id;
  return false;
}

TopicPtr findTopic(const std::string& sessionId) {
  TopicPtr topic;
  LVRXDBImpl::getInstance().getTopic(sessionId, topic);
  return topic;
}

MessagePtr findReply(const std::string& sessionId, const std::string& msgId) {
  // The lookup also finds messages of the other sessions that share the table.
  MessagePtr reply = LVRXDBImpl::getInstance().getMessage(sessionId, msgId);
  return reply && equalsIgnoreCase(reply->sessionId, sessionId) ? reply : nullptr;
}

TError storeResult(bool stored) { return stored ? TError() : TError(kErrTopicNotStored, ""); }

TError inTopicTransaction(const std::string& sessionId, const std::function<bool()>& work) {
  return storeResult(LVRXDBImpl::getInstance().inTransaction(sessionOwner(sessionId), work));
}

// The topic is read inside the transaction, not passed in, so that a change made by another thread
// is not overwritten with an older copy.
bool changeTopic(const std::string& sessionId, const std::function<void(TTopic&)>& change) {
  const auto rewrite = [&] {
    const TopicPtr topic = findTopic(sessionId);
    if (topic) change(*topic);
    return LVRXDBImpl::getInstance().saveTopic(topic);
  };
  return inTopicTransaction(sessionId, rewrite).isSuccess();
}

// A new topic exists only in memory, with its session and owner set; the caller has to save it.
TopicPtr findOrMakeTopic(const std::string& sessionId) {
  if (TopicPtr stored = findTopic(sessionId)) return stored;
  auto topic = std::make_shared<TTopic>();
  topic->sessionId = sessionId;
  topic->myQuarid = sessionOwner(sessionId);
  return topic;
}

MessagePtr topicAsMessage(const TTopic& topic) {
  MessagePtr message;
  messageFromTopic(topic, message);
  return message;
}

void setTitle(TTopic& topic, const std::string& title) {
  topic.title = title;
  topic.titlePinyin = textToPinyin(title);
}

// Leaves the session, the owner and the proposer alone, so the caller sets those. The body comes
// from `post`, since `item` is read only for the fields around it.
void readTopicPost(const Json::Value& item, const TMessage& post, TTopic& topic) {
  setTitle(topic, readString(item, "title"));
  topic.createTime = readInt64(item, "timestamp");
  topic.receiverQuarids = joinJsonArrayWithComma(member(item, "receivers"));
  topic.ccQuarids = joinJsonArrayWithComma(member(item, "cc"));
  topic.content = post.content;
  topic.bodyType = post.bodyType;
  topic.status = SendStatus::Sent;
}

// Only a local id is replaced, and only by a listed id above 0; an id that the gateway gave stays
// as it is.
int64_t settledSeqId(int64_t stored, const Json::Value& item) {
  const int64_t listed = toLocalSeqId(readInt64(item, "seqId"));
  return isLocalSeqId(stored) && listed > 0 ? listed : stored;
}

void raiseCounter(int32_t& counter, int64_t amount) {
  constexpr int64_t kHighest = std::numeric_limits<int32_t>::max();
  // The sum is made in 64 bits before it is cut: 2147483647 + 1 gives 2147483648, which becomes
  // 2147483647 and does not wrap to a negative count.
  counter = static_cast<int32_t>(std::min(counter + amount, kHighest));
}

// Opens no transaction itself, so its writes are one step only when the caller runs it inside one.
bool withdrawReply(const MessagePtr& reply, AliveStatus state, WithdrawnBy by) {
  LVRXDBImpl& db = LVRXDBImpl::getInstance();
  // applyWithdrawal() changes the reply in place, while takeReplyOffThread() needs the row as it
  // was.
  const TMessage before = *reply;
  // Nothing has changed, so there is nothing to write, and that counts as success.
  if (!applyWithdrawal(*reply, state, by)) return true;
  if (!db.saveMessage(reply) || !db.takeReplyOffThread(before)) return false;
  db.refreshTopicLastMessage(reply->sessionId);
  return true;
}

// An address that is both receiver and cc is returned twice, but each occurrence of the author
// goes: receivers "a,b", cc "b,c", proposer "d" and author "b" give a, c, d.
std::vector<std::string> otherParticipants(const TTopic& topic, const std::string& author) {
  std::vector<std::string> addresses = splitByComma(topic.receiverQuarids);
  splitOnString(topic.ccQuarids, ",", addresses);
  addresses.push_back(topic.proposerQuarid);
  std::erase(addresses, author);
  return addresses;
}

}  // namespace lvrx
