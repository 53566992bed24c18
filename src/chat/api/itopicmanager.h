#pragma once

#include <json/forwards.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chat/model/enums.h"
#include "chat/model/fwd.h"
#include "common/terror.h"

namespace lvrx {

class ITopicListener;
struct QZLVRXHeader;

// One page of an account's topics, as asked of the gateway.
struct TopicPageQuery {
  std::string myQuarid;
  int64_t seq = 0;  // The gateway's number that the page lies next to; 0 for the newest end.
  int pageSize = 0;
  bool before = true;  // Older topics rather than newer ones.
  ArchiveStatus archiveStatus = ArchiveStatus::Any;
};

struct TopicParticipants {
  ContactPtr proposer;
  ContactList receivers;
  ContactList cc;
};

// Topics and their replies. A topic goes in and out as a message (see chat/model/ttopic.h); its
// session id is the own address, ":" and the topic id. Lists are appended to. Operations that ask
// a gateway block until it answers or the request times out.
class ITopicManager {
 public:
  virtual ~ITopicManager() = default;

  virtual void addListener(std::shared_ptr<ITopicListener> listener) = 0;
  virtual void removeListener(const std::shared_ptr<ITopicListener>& listener) = 0;

  // --- Topics ---

  // Stores the topic and sends each participant a copy encrypted for them.
  virtual TError postTopicMessage(const std::string& title, const MessagePtr& message,
                                  const std::vector<std::string>& receivers,
                                  const std::vector<std::string>& cc) = 0;
  virtual TError deleteTopicMessage(const std::string& sessionId) = 0;
  virtual TError archiveTopicSession(const std::string& sessionId, bool archive) = 0;

  // These three are code 10016, with `message` untouched, when there is no such topic.
  virtual TError getTopicMessage(const std::string& sessionId, MessagePtr& message) = 0;
  virtual TError getTopicMessageFromServer(const std::string& sessionId, MessagePtr& message) = 0;
  virtual TError getLastTopicMessage(const std::string& myQuarid, MessagePtr& message) = 0;

  // The page next to `lastSessionId`, or the newest one; its gaps are filled from the gateway.
  virtual TError getTopicMessageList(const std::string& myQuarid, const std::string& lastSessionId,
                                     int pageSize, MessageList& topics, bool before) = 0;
  // Stores the fetched topics and answers the live ones.
  virtual TError getTopicMessageListFromServer(const TopicPageQuery& query,
                                               MessageList& topics) = 0;
  // Code 10016 when the topic is not stored.
  virtual TError getTopicParticipants(const std::string& sessionId,
                                      TopicParticipants& participants) = 0;

  // --- Replies ---

  // Goes to every participant, or to those that the reply mentions.
  virtual TError replyTopic(const MessagePtr& reply) = 0;
  // The page next to `lastMsgId`, or the newest one; its gaps are filled from the gateway.
  virtual TError getTopicReplys(const std::string& sessionId, const std::string& lastMsgId,
                                int pageSize, MessageList& replies, bool before) = 0;
  virtual TError deleteTopicReply(const std::string& sessionId, const std::string& msgId) = 0;
  virtual TError revokeTopicReply(const std::string& sessionId, const std::string& msgId) = 0;

  // --- Storing without sending. The two saves give a record its missing sequence number. ---

  virtual TError saveTopicMessage(const MessagePtr& message) = 0;
  virtual TError updateTopicMessage(const MessagePtr& message) = 0;
  virtual TError saveTopicReply(const MessagePtr& reply) = 0;

  // --- Unread replies. Those of the open topic do not count. ---

  // Code 10017 when the topic is not stored.
  virtual TError clearTopicUnreadCount(const std::string& sessionId) = 0;
  virtual void enterTopicSession(const std::string& sessionId) = 0;
  virtual void quitTopicSession(const std::string& sessionId) = 0;

  // --- For the client core ---

  // Applies a topic event, pushed or pulled.
  virtual void handleTopicEvent(const QZLVRXHeader& header, const Json::Value& event) = 0;
};

}  // namespace lvrx
