#include "adapterbiz/listener/cqzgroupmanagerlistener.h"

#include <algorithm>

#include "adapterbiz/engine.h"
#include "adapterbiz/json/chatjson.h"
#include "adapterbiz/listener/announcereceipt.h"
#include "chat/api/icontactmanager.h"
#include "chat/api/igroupmanager.h"
#include "chat/model/leadingpart.h"
#include "chat/model/quarid.h"

namespace lvrx {
namespace {

// The own addresses of this device that still have the group.
Json::Value accountsWith(const std::string& groupId) {
  Json::Value accounts(Json::arrayValue);
  for (const QuaridPtr& account : contactManager().getMyQuridList()) {
    GroupList groups;
    groupManager().getGroupListFromLocal(account->quarid, groups);
    if (std::ranges::find(groups, groupId, &TGroup::groupQuarid) != groups.end()) {
      accounts.append(account->quarid);
    }
  }
  return accounts;
}

}  // namespace

void CQZGroupManagerListener::repsonseCodeToJson(const char* name, Text sessionId,
                                                 JsonMembers members,
                                                 const MessagePtr& notice) const {
  Json::Value data = jsonObject(members);
  data["sessionId"] = sessionId;
  if (!notice) return events_.post(EventShape::ObjectResponse, name, std::move(data));
  data["msg"] = messageToJson(*notice);
  events_.post(EventShape::ObjectResponse, name, std::move(data), announcedOnceHad({notice}));
}

void CQZGroupManagerListener::onCreateGroup(Text sessionId, Text groupName) {
  repsonseCodeToJson("onCreateGroup", sessionId, {{"groupName", leadingPart(groupName)}});
}

void CQZGroupManagerListener::onGroupDisbanded(Text sessionId, Text groupId, Text whoDisbands) {
  repsonseCodeToJson(
      "onGroupDisbanded", sessionId,
      {{"groupId", groupId}, {"whoDisbands", whoDisbands}, {"quarids", accountsWith(groupId)}});
}

void CQZGroupManagerListener::onReceiveGroupCardUpdated(Text sessionId, Text groupId, Text who,
                                                        const MessagePtr& notice) {
  repsonseCodeToJson("onReceiveGroupCardUpdated", sessionId, {{"groupId", groupId}, {"who", who}},
                     notice);
}

void CQZGroupManagerListener::onReceiveSettingUpdated(Text sessionId, Text config) {
  repsonseCodeToJson("onReceiveSettingUpdated", sessionId, {{"config", config}});
}

void CQZGroupManagerListener::onRecvInvitation(Text sessionId, Text invitee, Text inviteePubKey,
                                               const MessagePtr& notice) {
  repsonseCodeToJson("onRecvInvitation", sessionId,
                     {{"invitee", invitee}, {"inviteePubKey", inviteePubKey}}, notice);
}

void CQZGroupManagerListener::onRecvAcception(Text sessionId, Text groupId, Text invitee) {
  repsonseCodeToJson("onRecvAcception", sessionId, {{"groupId", groupId}, {"invitee", invitee}});
}

void CQZGroupManagerListener::onRecvDeclination(Text sessionId, Text groupId, Text invitee) {
  repsonseCodeToJson("onRecvDeclination", sessionId, {{"groupId", groupId}, {"invitee", invitee}});
}

void CQZGroupManagerListener::onRecvJoinApplication(Text sessionId, Text groupId, Text applicant,
                                                    Text auditor) {
  repsonseCodeToJson("onRecvJoinApplication", sessionId,
                     {{"groupId", groupId}, {"applicant", applicant}, {"auditor", auditor}});
}

void CQZGroupManagerListener::onRecvJoinApproval(Text sessionId, Text groupId, Text who,
                                                 const MessagePtr& notice) {
  repsonseCodeToJson("onRecvJoinApproval", sessionId, {{"groupId", groupId}, {"who", who}}, notice);
}

void CQZGroupManagerListener::onRecvJoinRejection(Text sessionId, Text groupId, Text who) {
  repsonseCodeToJson("onRecvJoinRejection", sessionId, {{"groupId", groupId}, {"who", who}});
}

void CQZGroupManagerListener::onNewMemberJoinGroup(Text sessionId, Text groupId, Text member,
                                                   const MessagePtr& notice) {
  repsonseCodeToJson("onNewMemberJoinGroup", sessionId, {{"groupId", groupId}, {"member", member}},
                     notice);
}

void CQZGroupManagerListener::onLeaveGroup(Text sessionId, Text whoLeaves, Text whoReceives,
                                           const MessagePtr& notice) {
  repsonseCodeToJson("onLeaveGroup", sessionId,
                     {{"whoLeaves", whoLeaves}, {"whoReceives", whoReceives}}, notice);
}

void CQZGroupManagerListener::onKickedOutOfGroup(Text sessionId, Text whoLeaves, Text whoReceives,
                                                 const MessagePtr& notice) {
  repsonseCodeToJson("onKickedOutOfGroup", sessionId,
                     {{"whoLeaves", whoLeaves}, {"whoReceives", whoReceives}}, notice);
}

void CQZGroupManagerListener::onReceiveMemberNameUpdated(Text sessionId, Text quarid, Text name) {
  // A name is shown by its leading part, as in every list.
  repsonseCodeToJson("onReceiveMemberNameUpdated", sessionId,
                     {{"quarid", quarid}, {"name", leadingPart(name)}});
}

void CQZGroupManagerListener::memberChangedInBlackList(Text sessionId, Text groupId, Text who,
                                                       bool isMyself, bool inBlacklist) {
  repsonseCodeToJson(
      "memberChangedInBlackList", sessionId,
      {{"groupId", groupId}, {"who", who}, {"isMyself", isMyself}, {"inBlacklist", inBlacklist}});
}

void CQZGroupManagerListener::memberChangedInAdminRole(Text sessionId, Text groupId, Text who,
                                                       bool isMyself, bool isAdmin) {
  repsonseCodeToJson(
      "memberChangedInAdminRole", sessionId,
      {{"groupId", groupId}, {"who", who}, {"isMyself", isMyself}, {"isAdmin", isAdmin}});
}

}  // namespace lvrx
