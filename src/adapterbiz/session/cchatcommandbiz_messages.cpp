// Reading and sending messages and replies. A send takes two commands, so that JavaScript knows the
// id before the send blocks: "createMessage" parks the message, and a second command sends it.

#include "adapterbiz/engine.h"
#include "adapterbiz/json/chatjson.h"
#include "adapterbiz/json/listjson.h"
#include "adapterbiz/json/recordreaders.h"
#include "adapterbiz/json/resultjson.h"
#include "adapterbiz/pendingmessagecache.h"
#include "adapterbiz/session/cchatcommandbiz.h"
#include "adapterbiz/session/filteredpage.h"
#include "chat/api/ichatmanager.h"
#include "chat/db/tdbimpl.h"

namespace lvrx {
namespace {

constexpr int kDefaultPageSize = 10;
constexpr int kDefaultReplyPageSize = 20;

MessagePageQuery pageQuery(const Request& request, int defaultSize, bool older) {
  return {.sessionId = request.sessionId(),
          .baseMsgId = request.getStringParam("lastMsgId"),
          .pageSize = request.getIntParam("pageSize", defaultSize),
          .older = older,
          .mentions = request.getFlagParam("atFlag")};
}

Answer getMessageList(const Request& request) {
  const auto [messages, cut] = collectFilteredPage(
      pageQuery(request, kDefaultPageSize, !request.getFlagParam("forward")),
      {request.getIntSetParam("bodyType"), request.getIntSetParam("aliveStatus")},
      std::bind_front(&IChatManager::getMessageListWithAsyncReplyCount, &chatManager()));
  if (messages.empty()) return TError(kErrFailed, "msgList is null");
  StyledListAnswer answer(errorToJsonValue({}), "msgList");
  for (const MessagePtr& message : messages) answer.add(messageToJson(*message));
  return std::move(answer).finish(cut);
}

Answer getReplyList(const Request& request) {
  const bool older = request.getIntParam("desc", 1) != 0;
  const MessagePage page = chatManager().getReplyList(
      pageQuery(request, kDefaultReplyPageSize, older), request.getStringParam("parentMsgId"));
  return messageListToJson({}, page.messages);
}

Json::Value messageAnswer(const TError& result, const MessagePtr& message) {
  Json::Value answer = errorToJsonValue(result);
  if (message) answer["message"] = messageToJson(*message);
  return answer;
}

Answer getMessage(const Request& request) {
  MessagePtr message;
  const TError result = chatManager().getMessage(request.sessionId(), request.msgId(), message);
  return messageAnswer(result, message);
}

Answer getLastMessage(const Request& request) {
  MessagePtr message;
  const TError result = chatManager().getLastMessage(request.sessionId(), message);
  return messageAnswer(result, message);
}

Answer createMessage(const Request& request) {
  const MessagePtr message = jsonToMessage(request.text());
  message->deliveredToReceiver = false;
  PendingMessageCache::instance().put(message->msgId, message);
  return jsonObject({{"msgId", message->msgId}});
}

// The parked message, with the request's "content" if there is one; null when there is none.
MessagePtr pendingMessage(const Request& request) {
  return PendingMessageCache::instance().fetch(request.requireString("msgId", {kErrFailed, ""}),
                                               request.getStringParam("content"));
}

// A message stays parked until it is sent, under the request's id: the server may give it another.
TError sendBy(TError (IChatManager::*send)(const MessagePtr&), const MessagePtr& message,
              const Request& request) {
  if (!message) return {kErrFailed, "msgId not found"};
  const TError result = (chatManager().*send)(message);
  PendingMessageCache& cache = PendingMessageCache::instance();
  if (result.isSuccess()) {
    cache.remove(request.msgId());
  } else {
    cache.sendFailed(request.msgId());
  }
  return result;
}

Answer sendMessage(const Request& request) {
  MessagePtr message = pendingMessage(request);
  if (!message) message = readResendable(request.sessionId(), request.msgId());
  return sendBy(&IChatManager::sendMessage, message, request);
}

Answer sendReplyMessage(const Request& request) {
  return sendBy(&IChatManager::insertMessageByTimestamp, pendingMessage(request), request);
}

Answer updateMessageExt(const Request& request) {
  const bool updated = LVRXDBImpl::getInstance().updateMessageExtKey(
      request.sessionId(), request.msgId(), request.getStringParam("key"),
      request.getStringParam("val"));
  return updated ? TError(kOk, "update message ext ok")
                 : TError(kErrFailed, "update message ext failed");
}

}  // namespace

CommandTable CChatCommandBiz::messageCommands() {
  return {
      {Command::getMessageList, getMessageList},
      {Command::getReplyList, getReplyList},
      {Command::getMessage, getMessage},
      {Command::getLastMessage, getLastMessage},
      {Command::createMessage, createMessage},
      {Command::sendMessage, sendMessage},
      {Command::sendReplyMessage, sendReplyMessage},
      {Command::updateMessageExt, updateMessageExt},
      {Command::getMessagesWithBodyType, answerNothing},
      {Command::insertMessageByTimestamp, answerNothing},
      {Command::searchMessage, answerNothing},
  };
}

}  // namespace lvrx
