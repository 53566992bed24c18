#pragma once

#include "adapterbiz/eventposter.h"
#include "chat/api/itopiclistener.h"

namespace lvrx {

// Turns each report of the topic manager into a flat event of the same name.
class CQZTopicListener final : public ITopicListener {
 public:
  explicit CQZTopicListener(EventPoster events) : events_(events) {}

  void onSyncTopicMessageList(const MessageList& topics) override;
  void onRecvNewTopicMessage(const MessagePtr& topic) override;
  void onTopicDelete(const std::string& sessionId) override;
  void onRecvTopicReply(const MessagePtr& topic, const MessagePtr& reply) override;
  void onTopicReplyDeleted(const std::string& sessionId, const std::string& msgId) override;
  void onTopicReplyRevoked(const std::string& sessionId, const std::string& msgId) override;

 private:
  void post(const char* name, Json::Value data, EventReceipt receipt = {}) const;

  EventPoster events_;
};

}  // namespace lvrx
