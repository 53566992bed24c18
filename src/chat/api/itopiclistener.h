#pragma once

#include <string>

#include "chat/model/fwd.h"

namespace lvrx {

// What the topic manager reports; topics come as messages. Called on the callback queue, in the
// order in which things happened.
class ITopicListener {
 public:
  virtual ~ITopicListener() = default;

  virtual void onSyncTopicMessageList(const MessageList& topics) = 0;
  virtual void onRecvNewTopicMessage(const MessagePtr& topic) = 0;
  virtual void onTopicDelete(const std::string& sessionId) = 0;

  virtual void onRecvTopicReply(const MessagePtr& topic, const MessagePtr& reply) = 0;
  virtual void onTopicReplyDeleted(const std::string& sessionId, const std::string& msgId) = 0;
  virtual void onTopicReplyRevoked(const std::string& sessionId, const std::string& msgId) = 0;
};

}  // namespace lvrx
