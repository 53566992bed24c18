// What the user sets on a session: its flags, its draft and its ext data.

#include "adapterbiz/engine.h"
#include "adapterbiz/json/resultjson.h"
#include "adapterbiz/session/cchatcommandbiz.h"
#include "chat/api/ichatmanager.h"
#include "chat/session/sessionchanges.h"
#include "chat/session/tsessionmanager.h"

namespace lvrx {
namespace {

// A command that hands the integer parameter `name` to `set`, and answers its result if it has one.
template <typename Result>
auto setsFlag(Result (IChatManager::*set)(const std::string&, bool), const char* name) {
  return [set, name](const Request& request) -> Answer {
    if constexpr (std::is_void_v<Result>) {
      (chatManager().*set)(request.sessionId(), request.getFlagParam(name));
      return TError();
    } else {
      return (chatManager().*set)(request.sessionId(), request.getFlagParam(name));
    }
  };
}

Answer getSessionDisturbStatusFromServer(const Request& request) {
  bool muted = false;
  const TError result = chatManager().getSessionDisturbStatusFromServer(request.sessionId(), muted);
  return errorToJsonValue(result, {{"isDisturb", muted ? 1 : 0}});
}

Answer setDraft(const Request& request) {
  return chatManager().updateSession(request.sessionId(),
                                     {{"draft", request.getStringParam("content")}});
}

Answer getDraft(const Request& request) {
  SessionPtr session;
  const TError result = chatManager().getSession(ChatType::Single, request.sessionId(), session,
                                                 /*create=*/false, kStatusConfirmed);
  return errorToJsonValue(result,
                          {{"content", result.isSuccess() && session ? session->draft : ""}});
}

Answer updateSessionExtJson(const Request& request) {
  return chatManager().updateSessionExtJson(request.sessionId(), request.getStringParam("jsonExt"));
}

Answer updateSessionExt(const Request& request) {
  Json::Value entry;
  entry[request.getStringParam("key")] = request.getStringParam("val");
  const SessionPtr session = TSessionManager::findSession(request.sessionId());
  return session && mergeExt(*session, entry) ? TError(kOk, "update session ext ok")
                                              : TError(kErrFailed, "update session ext failed");
}

}  // namespace

CommandTable CChatCommandBiz::sessionSettingCommands() {
  using Chat = IChatManager;
  return {
      {Command::setSessionTopStatus, setsFlag(&Chat::setSessionTopStatus, "isTop")},
      {Command::setSessionVIPStatus, setsFlag(&Chat::setSessionVIPStatus, "isVIP")},
      {Command::setSessionBlackListStatus,
       setsFlag(&Chat::setSessionBlackListStatus, "isBlacklist")},
      {Command::setSessionArchiveStatus, setsFlag(&Chat::setSessionArchiveStatus, "isArchive")},
      {Command::setSessionDisturbStatus, setsFlag(&Chat::setSessionDisturbStatus, "isDisturb")},
      {Command::getSessionDisturbStatusFromServer, getSessionDisturbStatusFromServer},
      {Command::setDraft, setDraft},
      {Command::getDraft, getDraft},
      {Command::updateSessionExtJson, updateSessionExtJson},
      {Command::updateSessionExt, updateSessionExt},
  };
}

}  // namespace lvrx
