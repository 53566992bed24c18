// Cards, roles, the entry blacklist, the pinned message and the configuration.
#include "adapterbiz/engine.h"
#include "adapterbiz/group/backgroundquery.h"
#include "adapterbiz/group/cgroupchatcommandbiz.h"
#include "adapterbiz/json/resultjson.h"
#include "chat/api/igroupmanager.h"

namespace lvrx {
namespace {

Answer updateMemberCardInfo(const Request& request) {
  // "memberName" is read first and "vcard" is its fallback; either way one text reaches the
  // manager.
  return groupManager().updateMemberCardInfo(
      request.sessionIdOf("sender", "groupId"),
      request.getStringParam("memberName", request.getStringParam("vcard")));
}

// "senderName" holds the admin's address.
Answer updateGroupCardInfo(const Request& request) {
  return groupManager().updateGroupCardInfo(
      request.sessionIdOf("sender", "groupId"), request.getStringParam("senderName"),
      request.getStringParam("remark", request.getStringParam("vcard")),
      request.getStringParam("groupName"));
}

Answer stickTopMsg(const Request& request) {
  // The session comes from the request's own session id, not from a pair of addresses as in the
  // handlers that use sessionIdOf.
  return groupManager().stickTopMsg(request.sessionId(), request.msgId(),
                                    request.getFlagParam("isTop"));
}

Answer modifyMemberAdmin(const Request& request) {
  return groupManager().modifyMemberAdmin(request.sessionIdOf("myQuarid", "groupQuarid"),
                                          request.getStringParam("member"),
                                          request.getFlagParam("isAdmin"));
}

Answer deleteGroupMemberExt(const Request& request) {
  return groupManager().deleteGroupMemberExt(request.sessionId(), request.quarid(),
                                             request.getStringParam("key"));
}

// Each of these two has two commands, which name the own address differently.
Answer setBlacklist(const char* ownKey, const Request& request) {
  // `ownKey` is the first parameter so that bind_front in the table can fix it, which leaves a
  // handler that takes just the request. It points to a literal there and so stays valid for as
  // long as the table's copy is used.
  return groupManager().setGroupEntryBlackList(request.sessionIdOf(ownKey, "groupQuarid"),
                                               request.getStringArrayParam("members"),
                                               request.getFlagParam("inBlacklist"));
}

Answer getBlacklist(const char* ownKey, const Request& request) {
  std::vector<std::string> addresses;
  // The call fills `addresses` before the next line reads them; only its result goes into the
  // answer here.
  Json::Value answer = errorToJsonValue(groupManager().getContactsInEntryBlacklist(
      request.sessionIdOf(ownKey, "groupQuarid"), addresses));
  // The key is added only when there are addresses, so a reader must take a missing "members" as
  // an empty list.
  if (!addresses.empty()) answer["members"] = toJsonArray(addresses);
  return answer;
}

Answer setGroupConfig(const Request& request) {
  return groupManager().setGroupConfig(request.sessionId(), request.getStringParam("config"));
}

Answer updateGroupConfig(const Request& request) {
  return groupManager().updateGroupConfig(request.sessionId(), request.getStringParam("config"));
}

// The configuration goes in as a string under "data", not as nested JSON. The shape is the same on
// failure, with whatever text `config` then holds, so the code has to be checked first.
Json::Value configAnswer(const TError& result, const std::string& config) {
  return errorToJsonValue(result, {{"data", jsonObject({{"config", config}})}});
}

Answer getGroupConfigFromLocal(const Request& request) {
  std::string config;
  // `config` is filled and passed on in one expression. This works because configAnswer takes a
  // reference and reads it only after the call has returned; a parameter by value could be copied
  // while still empty.
  return configAnswer(groupManager().getGroupConfigFromLocal(request.sessionId(), config), config);
}

// The one fetch behind both the direct command and the event, so that the two give the same
// fields. It has the manager save what it gets.
Json::Value fetchConfig(const std::string& sessionId) {
  std::string config;
  return configAnswer(groupManager().getGroupConfigFromServer(sessionId, config, /*save=*/true),
                      config);
}

// Fetches on the calling thread, which waits for the result; getGroupConfigAsync does the same
// work on a thread of its own.
Answer getGroupConfigFromServer(const Request& request) { return fetchConfig(request.sessionId()); }

Json::Value groupConfigQueryTask(const std::string& sessionId) {
  Json::Value data = fetchConfig(sessionId);
  // An event is not tied to the request that caused it, so it has to name its session.
  // answerByEvent also reads this field for its log line.
  data["sessionId"] = sessionId;
  return data;
}

Answer startGroupConfigQuery(const Request& request) {
  // The session id is read now and copied into the bound task, which runs after this handler may
  // have returned.
  return answerByEvent(request, "onGetGroupConfigFromServer",
                       std::bind_front(groupConfigQueryTask, request.sessionId()));
}

}  // namespace

// The blacklist handlers appear twice, bound to "quarid" for one command and to "myQuarid" for the
// other. Swapping the two would look for the own address under a key that the command does not
// use.
CommandTable CGroupChatCommandBiz::settingCommands() {
  return {
      {Command::updateMemberCardInfo, updateMemberCardInfo},
      {Command::updateGroupCardInfo, updateGroupCardInfo},
      {Command::stickTopMsg, stickTopMsg},
      {Command::modifyMemberAdmin, modifyMemberAdmin},
      {Command::deleteGroupMemberExt, deleteGroupMemberExt},
      {Command::setGroupEntryBlackList, std::bind_front(setBlacklist, "quarid")},
      {Command::setMemberBlacklastStatus, std::bind_front(setBlacklist, "myQuarid")},
      {Command::getContactsInEntryBlacklist, std::bind_front(getBlacklist, "quarid")},
      {Command::getMemberInBlacklist, std::bind_front(getBlacklist, "myQuarid")},
      {Command::setGroupConfig, setGroupConfig},
      {Command::updateGroupConfig, updateGroupConfig},
      {Command::getGroupConfigFromLocal, getGroupConfigFromLocal},
      {Command::getGroupConfigFromServer, getGroupConfigFromServer},
      {Command::getGroupConfigAsync, startGroupConfigQuery},
  };
}

}  // namespace lvrx
