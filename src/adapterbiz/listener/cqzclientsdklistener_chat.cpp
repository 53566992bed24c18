#include "adapterbiz/json/chatjson.h"
#include "adapterbiz/json/listjson.h"
#include "adapterbiz/json/resultjson.h"
#include "adapterbiz/listener/announcereceipt.h"
#include "adapterbiz/listener/cqzclientsdklistener.h"
#include "adapterbiz/listener/textlistevents.h"
#include "business/upload/tfilenetmanager.h"
#include "chat/db/tdbimpl.h"
#include "chat/model/tmessage.h"
#include "chat/model/tsession.h"
#include "common/ids.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

using enum EventShape;

TError listError(const SessionList& sessions) {
  return sessions.empty() ? TError(kErrFailed, "seeionList is null") : TError();
}

std::string ownerOf(const SessionList& sessions) {
  return sessions.empty() ? std::string() : sessions.front()->myQuarid;
}

Json::Value sessionWithAvatar(const TSession& session) {
  Json::Value object = sessionToJsonValue(session);
  if (session.avatar.empty() && session.chatType != ChatType::Topic) {
    object["avatar"] =
        TFileNetManager::getInstance().getImageUrl(session.myQuarid, session.talkerQuarid, {});
  }
  return object;
}

// Each session as its JSON text.
void postSessionTexts(const EventPoster& events, const char* name, const SessionList& sessions,
                      const Json::Value& head) {
  std::vector<std::string> texts;
  texts.reserve(sessions.size());
  for (const SessionPtr& session : sessions) texts.push_back(sessionToJson(*session, {}));
  postTextListInParts(events, name, head, "sessionList", std::move(texts));
}

}  // namespace

void CQZClientSDKListener::onSyncSessionList(const SessionList& sessions, const std::string&) {
  LOG_INFO << "event onSyncSessionList quarid:" << ownerOf(sessions)
           << " count:" << sessions.size();
  postListInParts(
      errorToJsonValue(listError(sessions), {{"myQuarid", ownerOf(sessions)}}), "sessionList",
      sessions, [](const SessionPtr& session) { return sessionWithAvatar(*session); },
      [&](Json::Value part) { events_.post(Flat, "onSyncSessionList", std::move(part)); });
}

void CQZClientSDKListener::onSyncSession(const SessionPtr& session) {
  events_.post(
      Flat, "onSyncSession",
      jsonObject({{"myQuarid", session->myQuarid}, {"session", sessionWithAvatar(*session)}}));
}

void CQZClientSDKListener::onSyncBatchSession(const SessionList& sessions) {
  postSessionTexts(events_, "onSyncBatchSession", sessions, errorToJsonValue(listError(sessions)));
}

void CQZClientSDKListener::onSyncUnreadCount(const SessionList& sessions) {
  postSessionTexts(events_, "onSyncUnreadCount", sessions,
                   errorToJsonValue(listError(sessions), {{"myQuarid", ownerOf(sessions)}}));
}

void CQZClientSDKListener::onSessionArchived(const std::string& sessionId, bool archived) {
  events_.post(Flat, "onSessionArchived",
               jsonObject({{"sessionId", sessionId}, {"isArchived", archived}}));
}

void CQZClientSDKListener::onDisturbed(const std::string& sessionId, bool disturb) {
  events_.post(Flat, "onDisturbed", jsonObject({{"sessionId", sessionId}, {"disturb", disturb}}));
}

void CQZClientSDKListener::onGroupAtMsgCountChanged(const std::string& sessionId, int count) {
  events_.post(Flat, "onGroupAtMsgCountChanged",
               jsonObject({{"sessionId", sessionId}, {"count", count}}));
}

void CQZClientSDKListener::onRecvMsg(const MessageList& messages) {
  for (const MessagePtr& message : messages) {
    if (!message) continue;
    events_.post(TextResponse, "onRecvMsg", wholeMessageToJsonValue(*message),
                 announcedOnceHad({message}));
  }
}

void CQZClientSDKListener::onRecvOfflineMsgs(const MessageList& messages) {
  // A list in parts is announced once its last part is taken. It announces what an earlier try
  // left noted, so a part that can never be handed over is given up, or it would hold back every
  // later announcement of every process.
  std::vector<std::string> texts;
  texts.reserve(messages.size());
  for (const MessagePtr& message : messages) texts.push_back(messageToJson(*message));
  postTextListInParts(
      events_, "onRecvOfflineMsgs", Json::Value(), "msgList", std::move(texts), [&](bool last) {
        return PartDelivery{last ? announcedOnceHad(messages) : EventReceipt(),
                            [forget = announcedOnceHad(messages), count = messages.size()] {
                              LOG_ERROR
                                  << "onRecvOfflineMsgs too large to hand over, left out: " << count
                                  << " records, which stay in the history";
                              forget();
                            }};
      });
}

void CQZClientSDKListener::onRecvMsgAck(const MessagePtr& message, int ack) {
  events_.post(ObjectResponse, "onRecvMsgAck",
               jsonObject({{"msgId", message ? message->msgId : "null"}, {"msgAck", ack}}));
}

void CQZClientSDKListener::onMsgRevoked(const std::string& sessionId, const std::string& msgId) {
  postMessageIds("onMsgRevoked", sessionId, msgId);
}

void CQZClientSDKListener::onMsgBurned(const std::string& sessionId, const std::string& msgId) {
  postMessageIds("onMsgBurned", sessionId, msgId);
}

void CQZClientSDKListener::onMsgDeleted(const std::string& sessionId, const std::string& msgId) {
  postMessageIds("onMsgDeleted", sessionId, msgId);
}

void CQZClientSDKListener::onMsgSticked(const MessagePtr& message, bool sticked) {
  Json::Value data = jsonObject({{"isSticked", sticked}});
  if (message) data["message"] = messageToJsonValue(*message);
  events_.post(Flat, "onMsgSticked", std::move(data));
}

void CQZClientSDKListener::onMsgReplyCountUpdated(const MessageList& messages) {
  postEachMessage("onMsgReplyCountUpdated", messages);
}

void CQZClientSDKListener::postEachMessage(const char* name, const MessageList& messages) const {
  for (const MessagePtr& message : messages) {
    if (message) events_.post(TextResponse, name, wholeMessageToJsonValue(*message));
  }
}

void CQZClientSDKListener::postMessageIds(const char* name, const std::string& sessionId,
                                          const std::string& msgId) const {
  events_.post(ObjectResponse, name, jsonObject({{"sessionId", sessionId}, {"msgId", msgId}}));
}

}  // namespace lvrx
