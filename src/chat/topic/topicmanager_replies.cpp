// Fetching replies.

#include <algorithm>
#include <limits>
#include <utility>

#include "chat/api/ichatmanager.h"
#include "chat/codec/topicbodies.h"
#include "chat/db/tdbimpl.h"
#include "chat/model/seqid.h"
#include "chat/topic/topiccipher.h"
#include "chat/topic/topicmanager.h"
#include "chat/topic/topicpaging.h"
#include "chat/topic/topicrecords.h"
#include "common/ids.h"
#include "common/json.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

// The protocol has no name of its own for this command.
constexpr LvrxCommand kQueryRepliesById = CMD_TOPIC_ARCHIVE_TOPIC_2;

// Null when the item cannot be read.
MessagePtr openReply(IClient& client, const std::string& sessionId, const Json::Value& item) {
  const std::string msgId = readString(item, "msgId");
  MessagePtr reply;
  if (!openFetchedItem(client, sessionOwner(sessionId), item, msgId, reply).isSuccess()) {
    return nullptr;
  }
  reply->sessionId = sessionId;
  reply->msgId = msgId;
  reply->chatType = ChatType::Topic;
  reply->seqId = static_cast<uint64_t>(toLocalSeqId(readInt64(item, "seqId")));
  reply->parentMsgId = readString(item, "topicId");
  reply->timestamp = readInt64(item, "createTime");
  reply->status = SendStatus::Sent;
  return reply;
}

// Holds a number that the gateway has no reply for, so that it is not asked for again.
MessagePtr makePlaceholder(const std::string& sessionId, int64_t number) {
  auto placeholder = std::make_shared<TMessage>();
  placeholder->sessionId = sessionId;
  placeholder->parentMsgId = sessionPeer(sessionId);
  placeholder->msgId =
      makeSessionId(sessionOwner(sessionId), "topic_reply_pseudo_" + placeholder->parentMsgId +
                                                 "_" + std::to_string(number));
  placeholder->seqId = static_cast<uint64_t>(toLocalSeqId(number));
  placeholder->chatType = ChatType::Topic;
  placeholder->aliveStatus = AliveStatus::Placeholder;
  return placeholder;
}

void storePlaceholders(const std::string& sessionId, const std::vector<int64_t>& numbers) {
  if (numbers.empty()) return;
  MessageList placeholders;
  for (const int64_t number : numbers) placeholders.push_back(makePlaceholder(sessionId, number));
  LVRXDBImpl& db = LVRXDBImpl::getInstance();
  db.saveMessageList(placeholders);
  db.refreshTopicLastMessage(sessionId);
}

bool isUnlisted(const MessagePtr& reply) { return reply->aliveStatus > AliveStatus::Burned; }

// A stored reply takes only its number from the gateway's copy: it may have been taken back
// meanwhile. One that the fetch stores first is noted as unannounced before its row is written, in
// the caller's transaction, noted as fetched first and added to `fresh`: the fetch announces it,
// so that the push that may follow does not, an own one's included. One that cannot be stored,
// because another session has its id, is dropped.
bool storeFetchedReply(MessagePtr& reply, MessageList& fresh) {
  MessagePtr stored = findReply(reply->sessionId, reply->msgId);
  const bool isFirst = !stored;
  if (stored) {
    stored->seqId = reply->seqId;
    reply = std::move(stored);
  }
  reply->status = SendStatus::Sent;
  applyWithdrawal(*reply, reply->aliveStatus);
  LVRXDBImpl& db = LVRXDBImpl::getInstance();
  if (!isFirst || isUnlisted(reply)) return db.saveMessage(reply);
  // Else its note would stay with no row of this session: the id is another session's.
  if (db.findMessage(sessionOwner(reply->sessionId), reply->msgId)) return false;
  if (!db.noteUnannounced(*reply) || !db.saveMessage(reply) || !db.noteFetchedFirst({reply})) {
    return false;
  }
  fresh.push_back(reply);
  return true;
}

}  // namespace

TError TopicManagerImpl::getTopicReplys(const std::string& sessionId, const std::string& lastMsgId,
                                        int pageSize, MessageList& replies, bool before) {
  LVRXDBImpl& db = LVRXDBImpl::getInstance();
  if (claimSweep(sessionId)) db.markTimedOutMessagesFailed(sessionId, startTime_);

  const TopicPager pager(pageSize, before, [&](int64_t lowest, int64_t highest) {
    return db.countTopicReplyCheckpoints(sessionId, lowest, highest);
  });
  FetchedPage fetched;
  MessageList stored;
  TError result;  // A failed fetch is reported only where no stored page can stand in for it.
  if (lastMsgId.empty()) {
    getTopicReplyFromServer(sessionId, 0, pageSize, before, fetched);
    db.getTopicReplyPage(sessionId, std::numeric_limits<int64_t>::max(), pageSize, before, stored);
  } else if (const MessagePtr anchor = findReply(sessionId, lastMsgId)) {
    const auto seqId = static_cast<int64_t>(anchor->seqId);
    db.getTopicReplyPage(sessionId, seqId, pageSize, before, stored);
    if (pager.needsFetch(seqId, stored)) {
      getTopicReplyFromServer(sessionId, toServerSeqId(seqId), pageSize, before, fetched);
    }
  } else {
    result = getTopicReplyFromServer(sessionId, 0, pageSize, before, fetched);
  }
  std::ranges::move(pager.merge(fetched, stored), std::back_inserter(replies));
  return result;
}

TError TopicManagerImpl::getTopicReplyFromServer(const std::string& sessionId, int64_t number,
                                                 int pageSize, bool before, FetchedPage& page) {
  const std::string myQuarid = sessionOwner(sessionId);
  Json::Value items;
  TError result = queryGateway(
      CMD_TOPIC_SYNC_REPLY_LST, myQuarid,
      makeSyncTopicRepliesRequest(myQuarid, sessionPeer(sessionId), number, pageSize, before),
      items);
  if (!result.isSuccess()) return result;
  if (!items.isArray()) return {};

  MessageList opened;
  for (const Json::Value& item : items) {
    MessagePtr reply = findReply(sessionId, readString(item, "msgId"));
    if (!reply) reply = openReply(client_, sessionId, item);
    if (!reply) continue;
    reply->seqId = static_cast<uint64_t>(settledSeqId(static_cast<int64_t>(reply->seqId), item));
    opened.push_back(std::move(reply));
  }

  MessageList replies;
  MessageList fresh;
  result = inTopicTransaction(sessionId, [&] {
    for (MessagePtr& reply : opened) {
      if (storeFetchedReply(reply, fresh)) replies.push_back(reply);
    }
    storePlaceholders(sessionId, missingReplyNumbers(number, pageSize, before, opened));
    return true;
  });
  if (!result.isSuccess()) return result;
  client_.getChatManager().announceFetched(fresh);
  std::erase_if(replies, isUnlisted);
  page = {std::move(replies), std::cmp_greater_equal(items.size(), topicPageSize(pageSize))};
  return {};
}

TError TopicManagerImpl::getTopicReplyDetailByMsgIds(const std::string& myQuarid,
                                                     const std::string& topicId,
                                                     const std::vector<std::string>& msgIds,
                                                     MessageList& replies) {
  Json::Value items;
  const TError result = queryGateway(
      kQueryRepliesById, myQuarid, makeQueryTopicRepliesRequest(myQuarid, topicId, msgIds), items);
  if (!result.isSuccess()) return result;
  if (elements(items).empty()) {
    LOG_ERROR << " getTopicReplyDetailByMsgIds return no data";
    return {kErrFailed, "no msgList"};
  }

  const std::string sessionId = makeSessionId(myQuarid, topicId);
  MessageList fresh;
  const TError stored = inTopicTransaction(sessionId, [&] {
    for (const Json::Value& item : items) {
      MessagePtr reply = openReply(client_, sessionId, item);
      if (!reply) continue;
      reply->aliveStatus = AliveStatus{readInt(item, "status")};
      if (storeFetchedReply(reply, fresh)) replies.push_back(std::move(reply));
    }
    return true;
  });
  if (stored.isSuccess()) client_.getChatManager().announceFetched(fresh);
  return {};
}

}  // namespace lvrx
