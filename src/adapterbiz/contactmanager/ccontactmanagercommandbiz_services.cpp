#include "adapterbiz/contactmanager/ccontactmanagercommandbiz.h"
#include "adapterbiz/email/mailsessions.h"
#include "adapterbiz/engine.h"
#include "adapterbiz/json/groupjson.h"
#include "adapterbiz/json/resultjson.h"
#include "adapterbiz/quaridstatus.h"
#include "chat/api/icontactmanager.h"
#include "chat/api/igroupmanager.h"
#include "chat/model/statusbits.h"
#include "chat/session/sessionchanges.h"
#include "chat/session/tsessionmanager.h"
#include "common/ids.h"
#include "common/json.h"

namespace lvrx {
namespace {

// What "getAccountRelations" asks about the other account.
enum class Relation { None = -1, Contact = 0, GroupMember = 1 };

Answer updateSessionStatus(const Request& request) {
  const std::optional<int> status = request.findInt("status");
  const SessionPtr session = TSessionManager::findSession(request.sessionId());
  if (session && status) setStatus(client(), *session, *status);
  return TError();
}

Answer isInGroup(const Request& request) {
  const std::string sessionId = request.sessionIdOf("quarid", "groupQuarid");
  if (!groupManager().isInGroup(sessionId)) return errorToJsonValue({}, {{"isInGroup", 0}});

  GroupPtr group;
  const TError result = groupManager().getGroupInfoFromLocal(sessionId, group);
  Json::Value answer = errorToJsonValue(result, {{"isInGroup", 1}});
  if (group) {
    answer["group"] = listedGroupToJsonValue(*group, statusOfGroup(*group, kStatusConfirmed));
  }
  return answer;
}

Answer getQuaridStatus(const Request& request) {
  int status = 0;
  const TError result = QuaridStatus::getQuaridStatus(request.quarid(), status);
  return errorToJsonValue(result, {{"status", status}});
}

Answer updateQuaridStatus(const Request& request) {
  return QuaridStatus::updateQuaridStatus(request.quarid(), request.getIntParam("status"));
}

Answer echo(const Request& request) { return errorToJsonValue({}, {{"jsonData", request.text()}}); }

bool areRelated(Relation relation, const std::string& myQuarid, const std::string& other) {
  if (relation == Relation::GroupMember) {
    return groupManager().isInGroup(makeSessionId(myQuarid, other)).has_value();
  }
  ContactPtr contact;
  return relation == Relation::Contact &&
         contactManager()
             .getLocalContact(other, myQuarid, contact, /*includeGroups=*/true)
             .isSuccess();
}

// Sorts the own addresses by whether they have that relation. An empty side is null.
Answer getAccountRelations(const Request& request) {
  const int none = toNumber(Relation::None);
  if (request.findString("otherAccount") == "" || request.findInt("type") == none) {
    return Json::Value();
  }
  const std::string other = request.getStringParam("otherAccount");
  const Relation relation{request.getIntParam("type", none)};
  const Json::Value params = parseJsonOrNull(request.text());

  Json::Value answer = jsonObject({{"relevant", Json::nullValue}, {"irrelevant", Json::nullValue}});
  for (const Json::Value& element : readArray(params, "myQuarid")) {
    const std::string myQuarid = element.isString() ? element.asString() : "";
    answer[areRelated(relation, myQuarid, other) ? "relevant" : "irrelevant"].append(myQuarid);
  }
  return answer;
}

}  // namespace

CommandTable CContactManagerCommandBiz::serviceCommands() {
  return {
      {Command::updateSessionStatus, updateSessionStatus},
      {Command::isInGroup, isInGroup},
      {Command::getQuaridStatus, getQuaridStatus},
      {Command::updateQuaridStatus, updateQuaridStatus},
      {Command::TestDataAction, echo},
      {Command::syncOuterEmail, syncOuterEmail},
      {Command::getAccountRelations, getAccountRelations},
  };
}

}  // namespace lvrx
