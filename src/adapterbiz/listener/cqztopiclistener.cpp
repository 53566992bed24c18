#include "adapterbiz/listener/cqztopiclistener.h"

#include "adapterbiz/json/chatjson.h"
#include "adapterbiz/json/listjson.h"
#include "adapterbiz/json/resultjson.h"
#include "adapterbiz/listener/announcereceipt.h"

namespace lvrx {

void CQZTopicListener::onSyncTopicMessageList(const MessageList& topics) {
  postListInParts(
      Json::Value(Json::objectValue), "messages", topics,
      [](const MessagePtr& topic) { return messageToJsonValue(*topic); },
      [&](Json::Value part) { post("onSyncTopicMessageList", std::move(part)); });
}

void CQZTopicListener::onRecvNewTopicMessage(const MessagePtr& topic) {
  // Members are moved in: jsonObject would copy each, and a topic can be tens of megabytes.
  Json::Value data(Json::objectValue);
  data["message"] = messageToJsonValue(*topic);
  post("onRecvNewTopicMessage", std::move(data), announcedOnceHad({topic}));
}

void CQZTopicListener::onTopicDelete(const std::string& sessionId) {
  post("onTopicDelete", jsonObject({{"sessionId", sessionId}}));
}

void CQZTopicListener::onRecvTopicReply(const MessagePtr& topic, const MessagePtr& reply) {
  Json::Value data(Json::objectValue);
  data["topicMessage"] = messageToJsonValue(*topic);
  data["reply"] = messageToJsonValue(*reply);
  post("onRecvTopicReply", std::move(data), announcedOnceHad({reply}));
}

void CQZTopicListener::onTopicReplyDeleted(const std::string& sessionId, const std::string& msgId) {
  post("onTopicReplyDeleted", jsonObject({{"sessionId", sessionId}, {"msgId", msgId}}));
}

void CQZTopicListener::onTopicReplyRevoked(const std::string& sessionId, const std::string& msgId) {
  post("onTopicReplyRevoked", jsonObject({{"sessionId", sessionId}, {"msgId", msgId}}));
}

void CQZTopicListener::post(const char* name, Json::Value data, EventReceipt receipt) const {
  events_.post(EventShape::Flat, name, std::move(data), std::move(receipt));
}

}  // namespace lvrx
