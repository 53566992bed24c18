#include "adapterbiz/topic/ctopiccommandbiz.h"

#include "adapterbiz/engine.h"
#include "adapterbiz/json/chatjson.h"
#include "adapterbiz/json/contactjson.h"
#include "adapterbiz/json/listjson.h"
#include "adapterbiz/json/resultjson.h"
#include "adapterbiz/pendingmessagecache.h"
#include "chat/api/itopicmanager.h"

namespace lvrx {
namespace {

int pageSizeOf(const Request& request) {
  constexpr int kDefaultPageSize = 20;
  return request.getIntParam("pageSize", kDefaultPageSize);
}

bool pagesBackward(const Request& request) { return !request.getFlagParam("forward"); }

std::string sessionIdOf(const Request& request) { return request.sessionId(); }
std::string ownAddressOf(const Request& request) { return request.account("myQuarid"); }

// Answers the topic that `read` finds for what `key` reads of the parameters.
auto readTopic(TError (ITopicManager::*read)(const std::string&, MessagePtr&),
               std::string (*key)(const Request&)) {
  return [read, key](const Request& request) -> Answer {
    MessagePtr topic;
    Json::Value answer = errorToJsonValue((topicManager().*read)(key(request), topic));
    if (topic) answer["message"] = messageToJsonValue(*topic);
    return answer;
  };
}

Answer topicList(const TError& result, const MessageList& topics) {
  StyledListAnswer answer(errorToJsonValue(result), "messages");
  for (const MessagePtr& topic : topics) {
    if (!answer.add(messageToJsonValue(*topic))) break;
  }
  return std::move(answer).finish();
}

// Sends the message that "createMessage" prepared. It is kept until that succeeds.
Answer sendPrepared(const Request& request, const std::function<TError(const MessagePtr&)>& send) {
  PendingMessageCache& cache = PendingMessageCache::instance();
  const MessagePtr message = cache.fetch(request.msgId(), request.getStringParam("content"));
  if (!message) return TError(kErrFailed, "");
  const TError result = send(message);
  if (result.isSuccess()) {
    cache.remove(request.msgId());
  } else {
    cache.sendFailed(request.msgId());
  }
  return result;
}

Answer postTopicMessage(const Request& request) {
  return sendPrepared(request, [&](const MessagePtr& message) {
    return topicManager().postTopicMessage(request.getStringParam("title"), message,
                                           request.getStringArrayParam("receivers"),
                                           request.getStringArrayParam("cc"));
  });
}

Answer replyTopic(const Request& request) {
  return sendPrepared(request,
                      [](const MessagePtr& reply) { return topicManager().replyTopic(reply); });
}

Answer getTopicMessageList(const Request& request) {
  MessageList topics;
  const TError result =
      topicManager().getTopicMessageList(request.account(), request.getStringParam("lastSessionId"),
                                         pageSizeOf(request), topics, pagesBackward(request));
  return topicList(result, topics);
}

Answer getTopicMessageListFromServer(const Request& request) {
  const TopicPageQuery query{.myQuarid = request.account(),
                             .seq = request.getIntParam("seqId"),
                             .pageSize = pageSizeOf(request),
                             .before = pagesBackward(request),
                             .archiveStatus = ArchiveStatus::Active};
  MessageList topics;
  const TError result = topicManager().getTopicMessageListFromServer(query, topics);
  return topicList(result, topics);
}

Answer getTopicReplys(const Request& request) {
  MessageList replies;
  const TError result =
      topicManager().getTopicReplys(request.sessionId(), request.getStringParam("lastMsgId"),
                                    pageSizeOf(request), replies, pagesBackward(request));
  return messageListToJson(result, replies);
}

Answer getTopicParticipants(const Request& request) {
  TopicParticipants participants;
  Json::Value answer =
      errorToJsonValue(topicManager().getTopicParticipants(request.sessionId(), participants));
  if (participants.proposer) answer["proposer"] = contactToJsonValue(*participants.proposer);
  appendContactListJson(answer, "receivers", participants.receivers);
  appendContactListJson(answer, "cc", participants.cc);
  return answer;
}

Answer deleteTopicMessage(const Request& request) {
  return topicManager().deleteTopicMessage(request.sessionId());
}

Answer archiveTopicSession(const Request& request) {
  return topicManager().archiveTopicSession(request.sessionId(), request.getFlagParam("isArchive"));
}

Answer deleteTopicReply(const Request& request) {
  return topicManager().deleteTopicReply(request.sessionId(), request.msgId());
}

Answer revokeTopicReply(const Request& request) {
  return topicManager().revokeTopicReply(request.sessionId(), request.msgId());
}

Answer clearTopicUnreadCount(const Request& request) {
  return topicManager().clearTopicUnreadCount(request.sessionId());
}

Answer enterTopicSession(const Request& request) {
  topicManager().enterTopicSession(request.sessionId());
  return TError();
}

Answer quitTopicSession(const Request& request) {
  topicManager().quitTopicSession(request.sessionId());
  return TError();
}

}  // namespace

CTopicCommandBiz::CTopicCommandBiz() {
  addCommands({
      {Command::saveTopicMessage, answerNothing},
      {Command::getTopicMessage, readTopic(&ITopicManager::getTopicMessage, sessionIdOf)},
      {Command::getTopicMessageFromServer,
       readTopic(&ITopicManager::getTopicMessageFromServer, sessionIdOf)},
      {Command::getLastTopicMessage, readTopic(&ITopicManager::getLastTopicMessage, ownAddressOf)},
      {Command::postTopicMessage, postTopicMessage},
      {Command::updateTopicMessage, answerNothing},
      {Command::deleteTopicMessage, deleteTopicMessage},
      {Command::getTopicMessageList, getTopicMessageList},
      {Command::getTopicMessageListFromServer, getTopicMessageListFromServer},
      {Command::saveTopicReply, answerNothing},
      {Command::replyTopic, replyTopic},
      {Command::getTopicReplys, getTopicReplys},
      {Command::deleteTopicReply, deleteTopicReply},
      {Command::clearTopicUnreadCount, clearTopicUnreadCount},
      {Command::enterTopicSession, enterTopicSession},
      {Command::quitTopicSession, quitTopicSession},
      {Command::getTopicParticipants, getTopicParticipants},
      {Command::archiveTopicSession, archiveTopicSession},
      {Command::revokeTopicReply, revokeTopicReply},
  });
}

}  // namespace lvrx
