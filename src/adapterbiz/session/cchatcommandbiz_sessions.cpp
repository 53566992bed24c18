// Listing and opening sessions, and their unread counts.

#include "adapterbiz/engine.h"
#include "adapterbiz/json/chatjson.h"
#include "adapterbiz/json/listjson.h"
#include "adapterbiz/json/resultjson.h"
#include "adapterbiz/session/cchatcommandbiz.h"
#include "chat/api/ichatmanager.h"
#include "chat/api/igroupmanager.h"
#include "chat/session/tsessionmanager.h"
#include "common/ids.h"

namespace lvrx {
namespace {

Answer getSession(const Request& request) {
  SessionPtr session;
  const TError result =
      chatManager().getSession(ChatType{request.getIntParam("chatType")}, request.sessionId(),
                               session, request.getFlagParam("create"), kStatusConfirmed);
  if (!session) return result;
  return sessionToJson(*session, result);
}

ArchiveStatus archiveFilter(const Request& request) {
  return ArchiveStatus{request.getIntParam("archived")};
}

// A session's record holds what peers send (its ext, its name), so the list is cut like a page.
std::string sessionListAnswer(const SessionList& sessions, const char* funcID = nullptr) {
  Json::Value head = sessions.empty()
                         ? errorToJsonValue({kErrFailed, "sessionList is null"}, {{"myQuarid", ""}})
                         : errorToJsonValue({}, {{"myQuarid", sessions.front()->myQuarid}});
  if (funcID) head["funcID"] = funcID;
  StyledListAnswer answer(std::move(head), "sessionList");
  for (const SessionPtr& session : sessions) {
    if (!answer.add(sessionToJsonValue(*session))) break;
  }
  return std::move(answer).finish();
}

bool lacksGroupCard(const TSession& session) {
  return session.chatType == ChatType::Group &&
         (session.avatar.empty() || !session.groupInfo || session.groupInfo->groupName.empty());
}

// True when the server was asked about any group.
bool fetchMissingGroupCards(const SessionList& sessions) {
  bool asked = false;
  for (const SessionPtr& session : sessions) {
    if (!lacksGroupCard(*session)) continue;
    TGroupInfo ignored;
    groupManager().getGroupInfoFromServer(
        {.sessionId = makeSessionId(session->myQuarid, sessionPeer(session->sessionId))}, ignored);
    asked = true;
  }
  return asked;
}

Answer getSessionList(const Request& request) {
  const auto list = [&] {
    return chatManager().getSessionList({request.account()}, archiveFilter(request));
  };
  SessionList sessions = list();
  if (fetchMissingGroupCards(sessions)) sessions = list();
  return sessionListAnswer(sessions, "getSessionList");
}

// Answers what is stored; the server's list follows as events.
Answer getSessionListFromServer(const Request& request) {
  return sessionListAnswer(
      chatManager().getSessionListAndSync(request.accounts(), archiveFilter(request)));
}

Answer deleteSession(const Request& request) {
  const TError result = chatManager().deleteSessionMessagesFromServer(request.sessionId());
  if (!result.isSuccess()) return result;
  return chatManager().deleteSession(request.sessionId(), /*deleteMessages=*/false);
}

Answer enterSession(const Request& request) {
  chatManager().enterSession(request.sessionId());
  return TError();
}

Answer quitSession(const Request& request) {
  chatManager().quitSession(request.sessionId());
  return TError();
}

Answer enterReplySession(const Request& request) {
  chatManager().enterReplySession(request.sessionId(), request.getStringParam("parentMsgId"),
                                  /*mentions=*/false);
  return TError();
}

Answer quitReplySession(const Request& request) {
  chatManager().quitReplySession(request.sessionId(), request.getStringParam("parentMsgId"),
                                 /*mentions=*/false);
  return TError();
}

Answer getActiveSessionId(const Request&) {
  return jsonObject({{"activeSessionId", chatManager().getActiveSessionId()}});
}

Answer clearUnreadCount(const Request& request) {
  return chatManager().clearUnreadCount(request.sessionId());
}

Answer getUnreadCount(const Request& request) {
  const SessionPtr session = TSessionManager::findSession(request.sessionId());
  if (!session) return TError(kErrFailed, "get session failed");
  return jsonObject({{"code", kOk}, {"unreadCount", session->unreadCount}});
}

Answer getTotalUnreadCount(const Request& request) {
  const int count = TSessionManager::getTotalUnreadCount(request.account());
  return jsonObject({{"code", kOk}, {"totalUnreadCount", count}});
}

Answer getQuaridUnreadCount(const Request& request) {
  return errorToJsonValue({}, {{"count", chatManager().getQuaridUnreadCount(request.account())}});
}

Answer getSessionUnreadCount(const Request& request) {
  const int count = chatManager().getSessionUnreadCount(
      request.sessionId(), request.getStringParam("parentMsgId"), request.getFlagParam("atFlag"));
  return errorToJsonValue({}, {{"unReadCount", count}});
}

Answer getLastReadMsgID(const Request& request) {
  const std::string msgId = chatManager().getLastReadMsgID(
      request.sessionId(), request.getStringParam("parentMsgId"), request.getFlagParam("atFlag"));
  return errorToJsonValue({}, {{"lastReadMsgID", msgId}});
}

}  // namespace

CommandTable CChatCommandBiz::sessionCommands() {
  return {
      {Command::getSession, getSession},
      {Command::getSessionList, getSessionList},
      {Command::getSessionListFromServer, getSessionListFromServer},
      {Command::saveSession, answerNothing},
      {Command::deleteSession, deleteSession},
      {Command::enterSession, enterSession},
      {Command::quitSession, quitSession},
      {Command::enterReplySession, enterReplySession},
      {Command::quitReplySession, quitReplySession},
      {Command::getActiveSessionId, getActiveSessionId},
      {Command::clearUnreadCount, clearUnreadCount},
      {Command::getUnreadCount, getUnreadCount},
      {Command::getTotalUnreadCount, getTotalUnreadCount},
      {Command::getQuaridUnreadCount, getQuaridUnreadCount},
      {Command::getSessionUnreadCount, getSessionUnreadCount},
      {Command::getLastReadMsgID, getLastReadMsgID},
      {Command::syncGroupAtMsgCountFromServer, answerNothing},
  };
}

}  // namespace lvrx
