#pragma once

#include "chat/api/ichatmanager.h"
#include "chat/api/iclient.h"

namespace lvrx {

// Every operation fails or finds nothing.
class TChatManagerImpl final : public IChatManager {
 public:
  explicit TChatManagerImpl(IClient&) {}

  void addListener(std::shared_ptr<IChatListener>) override {}
  void removeListener(const std::shared_ptr<IChatListener>&) override {}
  TError getSession(ChatType, const std::string&, SessionPtr&, bool, int32_t) override {
    return notImplemented();
  }
  SessionList getSessionList(const std::vector<std::string>&, ArchiveStatus) override { return {}; }
  SessionList getSessionListAndSync(const std::vector<std::string>&, ArchiveStatus) override {
    return {};
  }
  TError updateSession(const std::string&, const std::map<std::string, std::string>&) override {
    return notImplemented();
  }
  TError updateSessionExtJson(const std::string&, const std::string&) override {
    return notImplemented();
  }
  void updateSessionsByContacts(const ContactList&) override {}
  TError deleteSession(const std::string&, bool) override { return notImplemented(); }
  TError deleteSingleSessionFromServer(const std::string&) override { return notImplemented(); }
  TError deleteGroupSessionFromServer(const std::string&) override { return notImplemented(); }
  void setSessionTopStatus(const std::string&, bool) override {}
  void setSessionVIPStatus(const std::string&, bool) override {}
  void setSessionBlackListStatus(const std::string&, bool) override {}
  TError setSessionArchiveStatus(const std::string&, bool) override { return notImplemented(); }
  TError setSessionDisturbStatus(const std::string&, bool) override { return notImplemented(); }
  TError getSessionDisturbStatusFromServer(const std::string&, bool&) override {
    return notImplemented();
  }
  void modifySingleChatSessionExtDataAsync(const std::string&, const std::string&,
                                           const SessionExtData&) override {}
  void enterSession(const std::string&) override {}
  void quitSession(const std::string&) override {}
  void enterReplySession(const std::string&, const std::string&, bool) override {}
  void quitReplySession(const std::string&, const std::string&, bool) override {}
  void enterAtSession(const std::string&) override {}
  void quitAtSession(const std::string&) override {}
  std::string getActiveSessionId() override { return {}; }
  TError clearUnreadCount(const std::string&) override { return notImplemented(); }
  int getQuaridUnreadCount(const std::string&) override { return {}; }
  int getSessionUnreadCount(const std::string&, const std::string&, bool) override { return {}; }
  std::string getLastReadMsgID(const std::string&, const std::string&, bool) override { return {}; }
  MessagePage getMessageList(const MessagePageQuery&) override { return {}; }
  MessagePage getMessageListWithAsyncReplyCount(const MessagePageQuery&) override { return {}; }
  MessagePage getReplyList(const MessagePageQuery&, const std::string&) override { return {}; }
  bool getMessagesByBodyType(const BodyTypeQuery&, MessageList&) override { return false; }
  TError getMessage(const std::string&, const std::string&, MessagePtr&) override {
    return notImplemented();
  }
  TError getLastMessage(const std::string&, MessagePtr&) override { return notImplemented(); }
  TError searchMessage(const std::string&, const std::string&, MessageList&) override {
    return notImplemented();
  }
  TError getReplyMembers(const std::string&, const std::string&, ContactList&) override {
    return notImplemented();
  }
  TError sendMessage(const MessagePtr&) override { return notImplemented(); }
  TError insertMessageByTimestamp(const MessagePtr&) override { return notImplemented(); }
  TError SaveMessage(const MessagePtr&) override { return notImplemented(); }
  void addLocalMessage(const MessagePtr&) override {}
  void notifyNewMessage(const MessagePtr&) override {}
  MessagePtr createAddContactNotice(const std::string&, ContactType) override { return {}; }
  TError updateMessageExtJson(const std::string&, const std::string&, const std::string&) override {
    return notImplemented();
  }
  TError clearMessages(const std::string&) override { return notImplemented(); }
  TError revokeMessage(const std::string&, const std::string&) override { return notImplemented(); }
  TError burnMessage(const std::string&, const std::string&) override { return notImplemented(); }
  TError deleteMessage(const std::string&, const std::string&, bool) override {
    return notImplemented();
  }
  TError deleteMessagesFromServer(const std::string&, const std::vector<std::string>&,
                                  bool) override {
    return notImplemented();
  }
  TError deleteSessionMessagesFromServer(const std::string&) override { return notImplemented(); }
  TError setMessageToTrashCan(const std::string&, const std::string&) override {
    return notImplemented();
  }
  TError setMessagesToTrashCan(const std::string&, const std::set<std::string>&) override {
    return notImplemented();
  }
  TError getMessageIdsInTrashCan(const std::string&, std::vector<MessageRef>&) override {
    return notImplemented();
  }
  TError restoreMessage(const std::string&, const std::string&) override {
    return notImplemented();
  }
  TError restoreMessages(const std::string&, const std::set<std::string>&) override {
    return notImplemented();
  }
  TError deleteTrash(const std::string&, const std::set<std::string>&) override {
    return notImplemented();
  }
  TError clearTrash(const std::string&) override { return notImplemented(); }
  TError syncTrashFromServer(const std::string&) override { return notImplemented(); }
  TError getSessionListFromServer(ChatType, const std::string&, ArchiveStatus,
                                  const std::string&) override {
    return notImplemented();
  }
  TError syncUnreadCount(const std::string&, bool&, const std::string&) override {
    return notImplemented();
  }
  TError getDisturbSessionsFromServer(const std::string&) override { return notImplemented(); }
  TError syncGroupAtMsgCountFromServer(const std::string&) override { return notImplemented(); }
  TError syncSessionMessages(const ServerPageQuery&, MessageList&) override {
    return notImplemented();
  }
  TError syncMessages(ChatType, const std::string&, const std::string&,
                      const std::vector<std::string>&, const std::string&, MessageList&) override {
    return notImplemented();
  }
  void notifySessionList(const std::string&) override {}
  void messageRecv(const QZLVRXHeader&, const Json::Value&, bool) override {}
  void setLoginTimestamp() override {}
  void endReplyCountSync(const std::string&) override {}
  void createOrUpdateContactByMessage(const MessagePtr&, ContactPtr&) override {}

 private:
  static TError notImplemented() { return {kErrFailed, "not implemented"}; }
};

}  // namespace lvrx
