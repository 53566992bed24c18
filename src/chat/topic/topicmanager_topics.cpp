// Fetching topics.

#include <algorithm>
#include <map>
#include <utility>

#include "chat/api/ichatmanager.h"
#include "chat/codec/topicbodies.h"
#include "chat/db/tdbimpl.h"
#include "chat/model/seqid.h"
#include "chat/topic/topiccipher.h"
#include "chat/topic/topicerrors.h"
#include "chat/topic/topicmanager.h"
#include "chat/topic/topicpaging.h"
#include "chat/topic/topicrecords.h"
#include "common/ids.h"
#include "common/json.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

void readFetchedTopic(const Json::Value& item, const TMessage& post, TTopic& topic) {
  readTopicPost(item, post, topic);
  topic.proposerQuarid = readString(item, "quarid");
  topic.seqId = toLocalSeqId(readInt64(item, "seqId"));
}

TopicPtr findAnchor(const std::string& myQuarid, const std::string& lastSessionId) {
  if (!lastSessionId.empty()) return findTopic(lastSessionId);
  TopicPtr latest;
  LVRXDBImpl::getInstance().getLatestTopic(myQuarid, latest);
  return latest;
}

// Stores a fetched topic. One that the fetch stores first, and that is listed, waits to be
// announced like a message, noted by its id in the same transaction, also as fetched first, and is
// added to `fresh`: the fetch announces it, so that a new-topic event that brings it later does
// not, an own one's included.
bool saveFetchedTopic(const TopicPtr& topic, bool isFirst, MessageList& fresh) {
  LVRXDBImpl& db = LVRXDBImpl::getInstance();
  const MessagePtr record = topicAsMessage(*topic);
  const bool isNews = isFirst && topic->aliveStatus == AliveStatus::Live;
  if (isNews && !db.noteUnannounced(*record)) return false;
  if (!db.saveTopic(topic)) return false;
  if (!isNews) return true;
  if (!db.noteFetchedFirst({record})) return false;
  fresh.push_back(record);
  return true;
}

MessageList readStoredPage(const std::string& myQuarid, int64_t anchor, int pageSize, bool before) {
  TopicList topics;
  LVRXDBImpl::getInstance().getTopicPage(myQuarid, anchor, pageSize, before, topics);
  MessageList page;
  for (const TopicPtr& topic : topics) page.push_back(topicAsMessage(*topic));
  return page;
}

}  // namespace

TError TopicManagerImpl::getTopicMessageFromServer(const std::string& sessionId,
                                                   MessagePtr& message) {
  TopicPtr topic;
  const TError result = getTopicFromServer(sessionId, topic);
  if (result.isSuccess()) messageFromTopic(*topic, message);
  return result;
}

TError TopicManagerImpl::getTopicFromServer(const std::string& sessionId, TopicPtr& topic) {
  const std::string myQuarid = sessionOwner(sessionId);
  const std::string topicId = sessionPeer(sessionId);
  Json::Value data;
  TError result = queryGateway(CMD_TOPIC_QUERY_TOPIC, myQuarid,
                               makeQueryTopicsRequest(myQuarid, {topicId}), data);
  if (!result.isSuccess()) return result;

  const Json::Value& items = elements(data);
  const auto item = std::find_if(items.begin(), items.end(), [&](const Json::Value& listed) {
    return readString(listed, "topicId") == topicId;
  });
  if (item == items.end()) return {kErrTopicRecordMissing, ""};
  MessagePtr post;
  result = openFetchedItem(client_, myQuarid, *item, sessionId, post);
  if (!result.isSuccess()) return result;

  MessageList fresh;
  result = inTopicTransaction(sessionId, [&] {
    const bool isFirst = !findTopic(sessionId);
    topic = findOrMakeTopic(sessionId);
    readFetchedTopic(*item, *post, *topic);
    takeReplyCount(*item, *topic);
    topic->lastMsgTime = readInt64(*item, "updateTime");
    return saveFetchedTopic(topic, isFirst, fresh);
  });
  if (result.isSuccess()) client_.getChatManager().announceFetched(fresh);
  return result;
}

TError TopicManagerImpl::getTopicMessageList(const std::string& myQuarid,
                                             const std::string& lastSessionId, int pageSize,
                                             MessageList& topics, bool before) {
  LVRXDBImpl& db = LVRXDBImpl::getInstance();
  if (claimSweep(myQuarid)) db.markTimedOutTopicsFailed(myQuarid, startTime_);

  TopicPageQuery query{.myQuarid = myQuarid,
                       .pageSize = pageSize,
                       .before = before,
                       .archiveStatus = ArchiveStatus::Active};
  const TopicPtr anchor = findAnchor(myQuarid, lastSessionId);
  if (!anchor) return getTopicMessageListFromServer(query, topics);

  const TopicPager pager(pageSize, before, [&](int64_t lowest, int64_t highest) {
    return db.countTopicCheckpoints(myQuarid, lowest, highest);
  });
  MessageList stored = readStoredPage(myQuarid, anchor->seqId, pageSize, before);
  FetchedPage fetched;
  if (pager.needsFetch(anchor->seqId, stored)) {
    query.seq = toServerSeqId(anchor->seqId);
    getTopicPageFromServer(query, fetched);  // Without the gateway, the stored page must do.
  }
  if (lastSessionId.empty() && anchor->aliveStatus == AliveStatus::Live) {
    stored.push_back(topicAsMessage(*anchor));
  }
  std::ranges::move(pager.merge(fetched, stored), std::back_inserter(topics));
  return {};
}

TError TopicManagerImpl::getTopicMessageListFromServer(const TopicPageQuery& query,
                                                       MessageList& topics) {
  FetchedPage page;
  const TError result = getTopicPageFromServer(query, page);
  std::ranges::move(page.messages, std::back_inserter(topics));
  return result;
}

TError TopicManagerImpl::getTopicPageFromServer(const TopicPageQuery& query, FetchedPage& page) {
  const std::string& myQuarid = query.myQuarid;
  Json::Value data;
  const TError result = queryGateway(CMD_TOPIC_SYNC_TOPIC_LST, myQuarid,
                                     makeSyncTopicListRequest(myQuarid, query.seq, query.pageSize,
                                                              query.before, query.archiveStatus),
                                     data);
  if (!result.isSuccess()) return result;
  const Json::Value& items = elements(data);
  const auto sessionOf = [&](const Json::Value& item) {
    const std::string topicId = readString(item, "topicId");
    return isTopicId(topicId) ? makeSessionId(myQuarid, topicId) : std::string();
  };

  // Decrypting is slow, so it is done before the database is locked.
  std::map<std::string, MessagePtr> posts;
  for (const Json::Value& item : items) {
    const std::string sessionId = sessionOf(item);
    if (sessionId.empty() || findTopic(sessionId)) continue;
    openFetchedItem(client_, myQuarid, item, sessionId, posts[sessionId]);
  }

  MessageList shown;
  MessageList fresh;
  const bool stored = LVRXDBImpl::getInstance().inTransaction(myQuarid, [&] {
    for (const Json::Value& item : items) {
      const std::string sessionId = sessionOf(item);
      const bool isFirst = !findTopic(sessionId);
      const TopicPtr topic = mergeListedTopic(sessionId, item, posts[sessionId]);
      if (!topic) continue;
      if (!saveFetchedTopic(topic, isFirst, fresh)) return false;
      if (topic->aliveStatus == AliveStatus::Live) shown.push_back(topicAsMessage(*topic));
    }
    return true;
  });
  if (stored) {
    client_.getChatManager().announceFetched(fresh);
    page = {std::move(shown), std::cmp_greater_equal(items.size(), topicPageSize(query.pageSize))};
  }
  return storeResult(stored);
}

TopicPtr TopicManagerImpl::mergeListedTopic(const std::string& sessionId, const Json::Value& item,
                                            const MessagePtr& post) {
  const ArchiveStatus archive{readInt(item, "archiveStatus", toNumber(ArchiveStatus::Any))};
  if (archive == ArchiveStatus::Removed) {
    LVRXDBImpl::getInstance().deleteTopic(sessionId, /*removeRow=*/true);
    return nullptr;
  }

  TopicPtr topic = findTopic(sessionId);
  if (topic) {
    setTitle(*topic, readString(item, "title"));
    topic->status = SendStatus::Sent;
    topic->seqId = settledSeqId(topic->seqId, item);
  } else if (post) {
    topic = findOrMakeTopic(sessionId);
    readFetchedTopic(item, *post, *topic);
    topic->aliveStatus = AliveStatus{readInt(item, "status")};
  } else {
    return nullptr;
  }

  takeReplyCount(item, *topic);
  topic->lastMsgTime = readInt64(item, "lastMsgTime", topic->lastMsgTime);
  if (archive == ArchiveStatus::Archived || archive == ArchiveStatus::Active) {
    topic->sessionStatus =
        withStatus(topic->sessionStatus, kStatusArchived, archive == ArchiveStatus::Archived);
  }
  return topic;
}

// The gateway's count includes the post itself.
// What it counts beyond the replies known here is the server's part of the topic's unread count,
// which the replies that come later stand for as they are stored (`recountTopic`), whoever wrote
// them.
void TopicManagerImpl::takeReplyCount(const Json::Value& item, TTopic& topic) {
  const int32_t replyCount = std::max(readInt(item, "msgCount"), 1) - 1;
  if (!isOpenTopic(topic.sessionId) &&
      !LVRXDBImpl::getInstance().raiseThreadPart(topic.sessionId,
                                                 int64_t{replyCount} - topic.replyCount)) {
    LOG_ERROR << "unread count of topic " << topic.sessionId << " not stored";
  }
  topic.replyCount = replyCount;

  const std::lock_guard lock(stateMutex_);
  int32_t& counted = fetchedReplyCounts_[topic.sessionId];
  counted = std::max(counted, replyCount);
}

}  // namespace lvrx
