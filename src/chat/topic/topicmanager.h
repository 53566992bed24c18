#pragma once

#include "chat/api/iclient.h"
#include "chat/api/itopicmanager.h"

namespace lvrx {

// Every operation fails or finds nothing.
class TopicManagerImpl final : public ITopicManager {
 public:
  explicit TopicManagerImpl(IClient&) {}

  void addListener(std::shared_ptr<ITopicListener>) override {}
  void removeListener(const std::shared_ptr<ITopicListener>&) override {}
  TError postTopicMessage(const std::string&, const MessagePtr&, const std::vector<std::string>&,
                          const std::vector<std::string>&) override {
    return notImplemented();
  }
  TError deleteTopicMessage(const std::string&) override { return notImplemented(); }
  TError archiveTopicSession(const std::string&, bool) override { return notImplemented(); }
  TError getTopicMessage(const std::string&, MessagePtr&) override { return notImplemented(); }
  TError getTopicMessageFromServer(const std::string&, MessagePtr&) override {
    return notImplemented();
  }
  TError getLastTopicMessage(const std::string&, MessagePtr&) override { return notImplemented(); }
  TError getTopicMessageList(const std::string&, const std::string&, int, MessageList&,
                             bool) override {
    return notImplemented();
  }
  TError getTopicMessageListFromServer(const TopicPageQuery&, MessageList&) override {
    return notImplemented();
  }
  TError getTopicParticipants(const std::string&, TopicParticipants&) override {
    return notImplemented();
  }
  TError replyTopic(const MessagePtr&) override { return notImplemented(); }
  TError getTopicReplys(const std::string&, const std::string&, int, MessageList&, bool) override {
    return notImplemented();
  }
  TError deleteTopicReply(const std::string&, const std::string&) override {
    return notImplemented();
  }
  TError revokeTopicReply(const std::string&, const std::string&) override {
    return notImplemented();
  }
  TError saveTopicMessage(const MessagePtr&) override { return notImplemented(); }
  TError updateTopicMessage(const MessagePtr&) override { return notImplemented(); }
  TError saveTopicReply(const MessagePtr&) override { return notImplemented(); }
  TError clearTopicUnreadCount(const std::string&) override { return notImplemented(); }
  void enterTopicSession(const std::string&) override {}
  void quitTopicSession(const std::string&) override {}
  void handleTopicEvent(const QZLVRXHeader&, const Json::Value&) override {}

 private:
  static TError notImplemented() { return {kErrFailed, "not implemented"}; }
};

}  // namespace lvrx
