// Creating a group, coming into it and leaving it.
#include "adapterbiz/engine.h"
#include "adapterbiz/group/cgroupchatcommandbiz.h"
#include "adapterbiz/json/groupjson.h"
#include "adapterbiz/json/recordreaders.h"
#include "adapterbiz/json/resultjson.h"
#include "chat/api/igroupmanager.h"
#include "common/clock.h"
#include "common/json.h"

namespace lvrx {
namespace {

// A decision is never guessed.
int requireDecision(const Request& request, const char* name) {
  // The refusal ends the command while its arguments are still being read, so the manager is not
  // called and the invitation or application stays undecided.
  return request.requireInt(name, {kErrBadParameter, " params are wrong"});
}

MemberList groupMembers(const Request& request) {
  MemberList members;
  for (const Params& item : request.getObjectArrayParam("groupMembers")) {
    // jsonToMember reads text, so each parsed object is written out again for it. A list without
    // entries gives no members, and the callers pass that on as it is.
    members.push_back(jsonToMember(item.toCompactText()));
  }
  return members;
}

Answer registerGroup(const Request& request) {
  // The manager gets this very object, shared, and the answer is built from it too. For the
  // creator's card "vCard" comes first, and "creatorVCard" is read as its fallback.
  const auto group = std::make_shared<TGroup>(TGroup{
      .groupQuarid = request.getStringParam("groupQuarid"),
      .groupName = request.getStringParam("groupName"),
      .creatorName = request.getStringParam("creatorName"),
      .creatorQuarid = request.getStringParam("creatorQuarid"),
      .creatorPubKey = request.getStringParam("creatorPubKey"),
      .creatorAvatarUrl = request.getStringParam("creatorAvatarUrl"),
      .creatorCard = request.getStringParam("vCard", request.getStringParam("creatorVCard")),
      .groupCard = request.getStringParam("groupVcard"),
      .groupAvatarUrl = request.getStringParam("groupAvatarUrl"),
      .groupType = GroupType{request.getIntParam("groupType")},
      .interactType = request.getIntParam("interactType"),
  });
  return groupResultToJson(*group, groupManager().registerDGroup(group));
}

Answer inviteUsersToGroup(const Request& request) {
  const TError result = groupManager().inviteUsersToGroup(
      request.sessionIdOf("fromQuarid", "groupQuarid"), groupMembers(request));
  Json::Value answer = errorToJsonValue(result);
  // The manager returns the refused addresses as JSON text inside the result's data. Where that
  // holds no such array, the loop does not run and the answer has no "blackQuarids".
  const Json::Value refused = readArray(parseJsonOrNull(result.data), "blackQuarids");
  for (Json::ArrayIndex i = 0; i < refused.size(); ++i) {
    // An entry that is skipped keeps its place: "a", "", "c" become "a", null, "c". A skipped
    // entry at the end adds nothing.
    if (refused[i].isString() && !refused[i].asString().empty())
      answer["blackQuarids"][i] = refused[i];
  }
  return answer;
}

Answer replyJoinGroupInvitation(const Request& request) {
  // "accepted" is passed on as the number it is, while the audit below turns "approved" into a
  // bool.
  return groupManager().replyJoinGroupInvitation(
      request.sessionIdOf("who", "groupQuarid"), requireDecision(request, "accepted"),
      request.getStringParam("vcard"), request.getStringParam("inviteeName"));
}

Answer applyToJoinGroup(const Request& request) {
  // The time comes from this device's clock as the command runs, not from the request.
  const JoinApplication application{
      .pubKey = request.getStringParam("pubKey"),
      .memberName = request.getStringParam("memberName"),
      .avatarUrl = request.getStringParam("avatarUrl"),
      .vCard = request.getStringParam("vcard"),
      .groupType = GroupType{request.getIntParam("groupType")},
      .remark = request.getStringParam("remark"),
      .timestamp = nowMillis(),
  };
  return groupManager().applyToJoinGroup(request.sessionIdOf("fromQuarid", "groupQuarid"),
                                         application);
}

Answer auditApplicationOfJoiningGroup(const Request& request) {
  // Any number but 0 approves: 1 and 2 do the same. The own address stands under "auditor" here;
  // each command has its own key for it, so the pairs given to sessionIdOf cannot be swapped
  // between handlers.
  return groupManager().auditApplicationOfJoiningGroup(
      request.sessionIdOf("auditor", "groupId"), request.getStringParam("applicant"),
      request.getStringParam("applicantName"), requireDecision(request, "approved") != 0);
}

Answer removeGroupMembers(const Request& request) {
  // Reads the same "groupMembers" array as the invitation, with the same member format.
  return groupManager().removeGroupMembers(request.sessionIdOf("sender", "groupId"),
                                           groupMembers(request));
}

Answer leaveGroup(const Request& request) {
  return groupManager().leaveGroup(request.sessionIdOf("sender", "groupId"));
}

Answer disbandGroup(const Request& request) {
  return groupManager().disbandGroup(request.sessionIdOf("fromQuarid", "groupId"),
                                     request.getStringParam("name"));
}

}  // namespace

// Called from the constructor, so it must stay free of state. No row names a ParamCheck, so all of
// them take the default one.
CommandTable CGroupChatCommandBiz::membershipCommands() {
  return {
      {Command::registerGroup, registerGroup},
      {Command::inviteUsersToGroup, inviteUsersToGroup},
      {Command::replyJoinGroupInvitation, replyJoinGroupInvitation},
      {Command::applyToJoinGroup, applyToJoinGroup},
      {Command::auditApplicationOfJoiningGroup, auditApplicationOfJoiningGroup},
      {Command::removeGroupMembers, removeGroupMembers},
      {Command::leaveGroup, leaveGroup},
      {Command::disbandGroup, disbandGroup},
  };
}

}  // namespace lvrx
