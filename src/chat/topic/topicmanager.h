#pragma once

#include <map>
#include <mutex>
#include <set>

#include "chat/api/iclient.h"
#include "chat/api/itopiclistener.h"
#include "chat/api/itopicmanager.h"
#include "chat/api/postedlisteners.h"
#include "common/sourcelocation.h"

namespace lvrx {

struct FetchedPage;

// Thread-safe. Each group of operations has a source file of its own.
class TopicManagerImpl final : public ITopicManager {
 public:
  explicit TopicManagerImpl(IClient& client);

  // --- Local operations and the open topic ---

  void addListener(std::shared_ptr<ITopicListener> listener) override;
  void removeListener(const std::shared_ptr<ITopicListener>& listener) override;
  TError saveTopicMessage(const MessagePtr& message) override;
  TError updateTopicMessage(const MessagePtr& message) override;
  TError saveTopicReply(const MessagePtr& reply) override;
  TError getTopicMessage(const std::string& sessionId, MessagePtr& message) override;
  TError getLastTopicMessage(const std::string& myQuarid, MessagePtr& message) override;
  TError getTopicParticipants(const std::string& sessionId,
                              TopicParticipants& participants) override;
  TError clearTopicUnreadCount(const std::string& sessionId) override;
  void enterTopicSession(const std::string& sessionId) override;
  void quitTopicSession(const std::string& sessionId) override;

  // --- Posting ---

  TError postTopicMessage(const std::string& title, const MessagePtr& message,
                          const std::vector<std::string>& receivers,
                          const std::vector<std::string>& cc) override;
  TError replyTopic(const MessagePtr& reply) override;

  // --- Removing ---

  TError deleteTopicMessage(const std::string& sessionId) override;
  TError archiveTopicSession(const std::string& sessionId, bool archive) override;
  TError deleteTopicReply(const std::string& sessionId, const std::string& msgId) override;
  TError revokeTopicReply(const std::string& sessionId, const std::string& msgId) override;

  // --- Fetching ---

  TError getTopicMessageFromServer(const std::string& sessionId, MessagePtr& message) override;
  TError getTopicMessageList(const std::string& myQuarid, const std::string& lastSessionId,
                             int pageSize, MessageList& topics, bool before) override;
  TError getTopicMessageListFromServer(const TopicPageQuery& query, MessageList& topics) override;
  TError getTopicReplys(const std::string& sessionId, const std::string& lastMsgId, int pageSize,
                        MessageList& replies, bool before) override;

  // --- Events ---

  void handleTopicEvent(const QZLVRXHeader& header, const Json::Value& event) override;

 private:
  void setOpenTopic(const std::string& sessionId);
  bool isOpenTopic(const std::string& sessionId) const;
  // True once for each own address or topic session: its unfinished sends are then to be failed.
  bool claimSweep(const std::string& key);

  // Stores the reply as being sent and, unless it is a resend, counts it in its topic.
  TError storeOutgoingReply(const MessagePtr& reply);

  // Asks the own gateway for records; `items` becomes the reply's "data".
  TError queryGateway(LvrxCommand command, const std::string& myQuarid, std::string body,
                      Json::Value& items, SourceLocation origin = SourceLocation::current());

  // These store what they fetch. The first is code 10016 when the gateway does not list the topic.
  TError getTopicFromServer(const std::string& sessionId, TopicPtr& topic);
  TError getTopicPageFromServer(const TopicPageQuery& query, FetchedPage& page);
  TError getTopicReplyFromServer(const std::string& sessionId, int64_t number, int pageSize,
                                 bool before, FetchedPage& page);
  TError getTopicReplyDetailByMsgIds(const std::string& myQuarid, const std::string& topicId,
                                     const std::vector<std::string>& msgIds, MessageList& replies);

  // Applies an item of the gateway's topic list. `post` is its decrypted message, which only a
  // topic that is not stored needs. Null when the topic is not kept.
  TopicPtr mergeListedTopic(const std::string& sessionId, const Json::Value& item,
                            const MessagePtr& post);
  void takeReplyCount(const Json::Value& item, TTopic& topic);

  void handleNewTopic(const std::string& myQuarid, const Json::Value& event);
  void handleTopicReply(const QZLVRXHeader& header, const Json::Value& event);
  void handleTopicReplyRevokOrDelete(const std::string& myQuarid, const Json::Value& event,
                                     AliveStatus state);
  void handleTopicDelete(const std::string& myQuarid, const Json::Value& event);
  // The counters of a fetched topic include replies whose events are still to come.
  bool wasCountedByFetch(const TMessage& reply) const;
  // Makes a reply that has just arrived the topic's newest; with `count` it also raises the
  // counters.
  void noteIncomingReply(const TMessage& reply, bool count, TTopic& topic) const;

  IClient& client_;
  PostedListeners<ITopicListener> listeners_;
  const int64_t startTime_;  // Sends from before it that never finished were interrupted.

  std::mutex eventMutex_;  // Held while an event is handled, also while that waits for the gateway.

  mutable std::mutex stateMutex_;  // Guards the members below; nothing is called under it.
  std::string currentTopicSessionId_;
  std::set<std::string> sweptKeys_;
  std::map<std::string, int32_t> fetchedReplyCounts_;  // By session id; the highest seen.
};

}  // namespace lvrx
