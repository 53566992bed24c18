#pragma once

#include "adapterbiz/eventposter.h"
#include "chat/api/ichatlistener.h"
#include "chat/api/iclientlistener.h"
#include "chat/api/icontactlistener.h"
#include "chat/model/itcardhandler.h"

namespace lvrx {

// Turns what the client and the chat and contact managers report into events. It has no state of
// its own and changes no record, so any number of threads may call it at once.
class CQZClientSDKListener : public IChatListener,
                             public TConnectionListener,
                             public ITCardHandler,
                             public IContactListener,
                             public IInitialListener {
 public:
  explicit CQZClientSDKListener(EventPoster events) : events_(events) {}

  // IChatListener. The first two give a session without an avatar its peer's image URL, which may
  // wait for the network.
  void onSyncSessionList(const SessionList& sessions, const std::string& quarid) override;
  void onSyncSession(const SessionPtr& session) override;
  void onSyncBatchSession(const SessionList& sessions) override;
  void onSyncUnreadCount(const SessionList& sessions) override;
  void onSessionArchived(const std::string& sessionId, bool archived) override;
  void onDisturbed(const std::string& sessionId, bool disturb) override;
  void onGroupAtMsgCountChanged(const std::string& sessionId, int count) override;
  void onRecvMsg(const MessageList& messages) override;
  void onRecvOfflineMsgs(const MessageList& messages) override;
  void onRecvMsgAck(const MessagePtr& message, int ack) override;
  void onMsgRevoked(const std::string& sessionId, const std::string& msgId) override;
  void onMsgBurned(const std::string& sessionId, const std::string& msgId) override;
  void onMsgDeleted(const std::string& sessionId, const std::string& msgId) override;
  void onMsgSticked(const MessagePtr& message, bool sticked) override;
  void onMsgReplyCountUpdated(const MessageList& messages) override;
  void onNewContactUnread(const std::string&) override {}
  void onAccountForbidden(const std::string&) override {}

  // TConnectionListener
  void onConnected(const std::string&) override {}
  void onDisconnected(const std::string&, const TError&) override {}
  void onLoginResp(const std::string& quarid, int64_t lastInitialTime,
                   const TError& result) override;
  void onLogoutResp(const std::string& quarid, const TError& result) override;
  void onServerError(const std::string& address, const std::string& packetId,
                     const TError& error) override;

  // ITCardHandler. These events have no "funcID".
  void handleContactList(const ContactList& contacts) override;
  void handleCard(const CardPtr& card) override;

  // IContactListener
  void onContactChanged(const std::string& sessionId) override;
  void onAddrGroupUpdated(const ContactList& contacts) override;
  void onAddContact(const ContactPtr& contact) override;
  void onUpdateContact(const ContactPtr& contact) override;

  // IInitialListener
  void onSyncQuaridInfo(const std::string& quarid, int loginType, SyncInfoType step,
                        const TError& result) override;

 private:
  void postEachMessage(const char* name, const MessageList& messages) const;
  void postMessageIds(const char* name, const std::string& sessionId,
                      const std::string& msgId) const;
  void repsonseCodeToJson(const char* name, int code, const std::string& quarid) const;

  const EventPoster events_;
};

}  // namespace lvrx
