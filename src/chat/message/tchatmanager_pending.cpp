// The operations that are not built yet.
#include "chat/message/tchatmanager.h"

namespace lvrx {
namespace {

TError notImplemented() { return {kErrFailed, "not implemented"}; }

}  // namespace

TError TChatManagerImpl::deleteSingleSessionFromServer(const std::string&) {
  return notImplemented();
}

TError TChatManagerImpl::deleteGroupSessionFromServer(const std::string&) {
  return notImplemented();
}

TError TChatManagerImpl::setSessionArchiveStatus(const std::string&, bool) {
  return notImplemented();
}

TError TChatManagerImpl::setSessionDisturbStatus(const std::string&, bool) {
  return notImplemented();
}

TError TChatManagerImpl::getSessionDisturbStatusFromServer(const std::string&, bool&) {
  return notImplemented();
}

TError TChatManagerImpl::getDisturbSessionsFromServer(const std::string&) {
  return notImplemented();
}

TError TChatManagerImpl::syncGroupAtMsgCountFromServer(const std::string&) {
  return notImplemented();
}

void TChatManagerImpl::modifySingleChatSessionExtDataAsync(const std::string&, const std::string&,
                                                           const SessionExtData&) {}

TError TChatManagerImpl::revokeMessage(const std::string&, const std::string&) {
  return notImplemented();
}

TError TChatManagerImpl::burnMessage(const std::string&, const std::string&) {
  return notImplemented();
}

TError TChatManagerImpl::deleteMessage(const std::string&, const std::string&, bool) {
  return notImplemented();
}

TError TChatManagerImpl::deleteMessagesFromServer(const std::string&,
                                                  const std::vector<std::string>&, bool) {
  return notImplemented();
}

TError TChatManagerImpl::deleteSessionMessagesFromServer(const std::string&) { return {}; }

TError TChatManagerImpl::setMessageToTrashCan(const std::string&, const std::string&) {
  return notImplemented();
}

TError TChatManagerImpl::setMessagesToTrashCan(const std::string&, const std::set<std::string>&) {
  return notImplemented();
}

TError TChatManagerImpl::getMessageIdsInTrashCan(const std::string&, std::vector<MessageRef>&) {
  return notImplemented();
}

TError TChatManagerImpl::restoreMessage(const std::string&, const std::string&) {
  return notImplemented();
}

TError TChatManagerImpl::restoreMessages(const std::string&, const std::set<std::string>&) {
  return notImplemented();
}

TError TChatManagerImpl::deleteTrash(const std::string&, const std::set<std::string>&) {
  return notImplemented();
}

TError TChatManagerImpl::clearTrash(const std::string&) { return notImplemented(); }

TError TChatManagerImpl::syncTrashFromServer(const std::string&) { return notImplemented(); }

TError TChatManagerImpl::syncMsgReplyCount(const std::string&, MessageList&, bool, bool) {
  return notImplemented();
}

TError TChatManagerImpl::sendRawMessage(const MessagePtr&) { return notImplemented(); }

TError TChatManagerImpl::sendEmail(const MessagePtr&) { return notImplemented(); }

TError TChatManagerImpl::onRevokeMessage(const Header&, const Event&) { return notImplemented(); }

TError TChatManagerImpl::onMessageBurned(const Header&, const Event&) { return notImplemented(); }

TError TChatManagerImpl::onMessageDeleted(const Header&, const Event&) { return notImplemented(); }

TError TChatManagerImpl::onRecvReply(const Header&, const Event&) { return notImplemented(); }

TError TChatManagerImpl::onSessionArchiveChanged(const Header&, const Event&, bool) {
  return notImplemented();
}

TError TChatManagerImpl::onGroupMsgSticked(const Header&, const Event&, bool) {
  return notImplemented();
}

TError TChatManagerImpl::onGroupSessionDisturb(const Header&, const Event&, bool) {
  return notImplemented();
}

TError TChatManagerImpl::onSingleSessionDisturb(const Header&, const Event&, bool) {
  return notImplemented();
}

}  // namespace lvrx
