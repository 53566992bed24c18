#pragma once

#include <string>

#include "chat/model/fwd.h"

namespace lvrx {

// What the chat manager reports. Called on the callback queue, in order but for `onSyncSession` and
// `onSyncSessionList`. The records are shared with other threads: copy one before changing it.
class IChatListener {
 public:
  virtual ~IChatListener() = default;

  // --- Sessions ---

  // The whole list of one own address.
  virtual void onSyncSessionList(const SessionList& sessions, const std::string& quarid) = 0;
  virtual void onSyncSession(const SessionPtr& session) = 0;
  virtual void onSyncBatchSession(const SessionList& sessions) = 0;
  virtual void onSyncUnreadCount(const SessionList& sessions) = 0;
  virtual void onSessionArchived(const std::string& sessionId, bool archived) = 0;
  virtual void onDisturbed(const std::string& sessionId, bool disturb) = 0;
  virtual void onGroupAtMsgCountChanged(const std::string& sessionId, int count) = 0;

  // --- Messages ---

  // Received, or made on this device.
  virtual void onRecvMsg(const MessageList& messages) = 0;
  // Fetched from the server for one session.
  virtual void onRecvOfflineMsgs(const MessageList& messages) = 0;
  virtual void onRecvMsgAck(const MessagePtr& message, int ack) = 0;
  virtual void onMsgRevoked(const std::string& sessionId, const std::string& msgId) = 0;
  virtual void onMsgBurned(const std::string& sessionId, const std::string& msgId) = 0;
  virtual void onMsgDeleted(const std::string& sessionId, const std::string& msgId) = 0;
  virtual void onMsgSticked(const MessagePtr& message, bool sticked) = 0;
  virtual void onMsgReplyCountUpdated(const MessageList& messages) = 0;

  // --- The account ---

  // The own address has unread messages from a new contact.
  virtual void onNewContactUnread(const std::string& quarid) = 0;
  // The server refuses the own address.
  virtual void onAccountForbidden(const std::string& quarid) = 0;
};

}  // namespace lvrx
