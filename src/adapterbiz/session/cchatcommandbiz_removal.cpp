// Taking messages back or away, and the trash.

#include "adapterbiz/engine.h"
#include "adapterbiz/session/cchatcommandbiz.h"
#include "chat/api/ichatmanager.h"
#include "chat/message/chaterrors.h"

namespace lvrx {
namespace {

std::string account(const Request& request) { return request.account("myQuarid"); }

std::string messageId(const Request& request) { return request.getStringParam("messageId"); }

std::set<std::string> messageIds(const Request& request) {
  return request.getStringSetParam("messageIds");
}

// A command that answers the result of `operation`, called with what the readers take from the
// request.
auto calls(auto operation, auto... readers) {
  return [=](const Request& request) -> Answer {
    return std::invoke(operation, chatManager(), std::invoke(readers, request)...);
  };
}

Answer deleteMessage(const Request& request) {
  return chatManager().deleteMessage(request.sessionId(), request.msgId(), /*wipe=*/true);
}

// Says only whether there are any.
Answer getMessageIdsInTrashCan(const Request& request) {
  std::vector<MessageRef> messages;
  const TError result = chatManager().getMessageIdsInTrashCan(request.account(), messages);
  return result.isSuccess() && messages.empty() ? TError(kErrMessageNotFound, "") : result;
}

}  // namespace

CommandTable CChatCommandBiz::removalCommands() {
  using Chat = IChatManager;
  constexpr auto sessionId = &Request::sessionId;
  constexpr auto msgId = &Request::msgId;
  return {
      {Command::revokeMessage, calls(&Chat::revokeMessage, sessionId, msgId)},
      {Command::burnMessage, calls(&Chat::burnMessage, sessionId, msgId)},
      {Command::deleteMessage, deleteMessage},
      {Command::clearMessages, calls(&Chat::clearMessages, sessionId)},
      {Command::deleteSessionMessagesFromServer,
       calls(&Chat::deleteSessionMessagesFromServer, sessionId)},
      {Command::deleteMessagesFromServer, answerNothing},
      {Command::getMessageIdsInTrashCan, getMessageIdsInTrashCan},
      {Command::setMessageToTrashCan, calls(&Chat::setMessageToTrashCan, sessionId, messageId)},
      {Command::setMessagesToTrashCan, calls(&Chat::setMessagesToTrashCan, sessionId, messageIds)},
      {Command::restoreMessage, calls(&Chat::restoreMessage, account, messageId)},
      {Command::restoreMessages, calls(&Chat::restoreMessages, account, messageIds)},
      {Command::deleteTrash, calls(&Chat::deleteTrash, account, messageIds)},
      {Command::clearTrash, calls(&Chat::clearTrash, account)},
      {Command::syncTrash, calls(&Chat::syncTrashFromServer, account)},
  };
}

}  // namespace lvrx
