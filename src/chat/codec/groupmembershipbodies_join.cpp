#include "chat/codec/groupforms.h"
#include "chat/codec/groupmembershipbodies.h"
#include "chat/db/tdbimpl.h"
#include "chat/model/member.h"
#include "common/clock.h"
#include "common/json.h"
#include "connect/keydirectory.h"

namespace lvrx {
namespace {

std::string nameOrDefault(const std::string& name, const std::string& address) {
  return name.empty() ? addressUser(address) : name;
}

std::string creatorKey(const TGroup& group) {
  std::string key = group.creatorPubKey;
  std::string name;
  if (key.empty()) lookupDisplayName(/*owner=*/"", group.creatorQuarid, key, name);
  return key;
}

// Adds what `stored.own` knows of the group, for receivers who know nothing of it yet.
Json::Value withSessionExtData(IRequestHost& host, const GroupRef& stored, Json::Value body) {
  if (GroupPtr group; LVRXDBImpl::getInstance().getGroup(stored.own, stored.address, group)) {
    body["sessionExtData"] = groupExtData(host, group->groupQuarid, group->groupName);
  }
  return body;
}

Json::Value inviteeItem(IRequestHost& host, const std::string& inviter, const Member& invitee) {
  std::string key = invitee.pubKey;
  std::string name = invitee.memberName;
  if (key.empty()) lookupDisplayName(inviter, invitee.memberQuarid, key, name);
  return jsonObject({{"quarid", invitee.memberQuarid},
                     {"pubKey", key},
                     {"nickName", name},
                     {"memberExtData", memberExtData(host, invitee.memberQuarid, name)}});
}

Json::Value auditMembers(IRequestHost& host, const JoinAudit& audit) {
  return jsonObject({{"applicant", audit.applicant},
                     {"applicantName", audit.applicantName},
                     {"approved", audit.approved},
                     {"memberExtData", memberExtData(host, audit.applicant, audit.applicantName)}});
}

// `shownName` goes into the applicant's ext data.
Json::Value applicationMembers(IRequestHost& host, const GroupRef& group,
                               const JoinApplication& application, const std::string& shownName,
                               JsonMembers others) {
  Json::Value body = jsonObject({{"pubKey", application.pubKey},
                                 {"memberExtData", memberExtData(host, group.own, shownName)}});
  setJsonMembers(body, others);
  return withSessionExtData(host, group, std::move(body));
}

}  // namespace

bool isActiveMember(const GroupRef& group, const std::string& address) {
  MemberPtr member;
  return LVRXDBImpl::getInstance().getGroupMember(group.own, group.address, address, member) &&
         member->status == MemberStatus::Active;
}

std::string makeRegisterGroupRequest(IRequestHost& host, const TGroup& group) {
  const std::string& creator = group.creatorQuarid;
  const std::string name = nameOrDefault(group.creatorName, creator);
  return cGroupRequest("quarid", {creator, group.groupQuarid},
                       jsonObject({{"groupName", group.groupName},
                                   {"pubKey", creatorKey(group)},
                                   {"avatarUrl", group.creatorAvatarUrl},
                                   {"nickName", name},
                                   {"vCard", group.creatorCard},
                                   {"groupVCard", group.groupCard},
                                   {"groupAvatarUrl", group.groupAvatarUrl},
                                   {"type", toNumber(group.groupType)},
                                   {"secondType", group.interactType},
                                   {"extData", groupExtData(host, creator, group.groupName)},
                                   {"memberExtData", memberExtData(host, creator, name)}}));
}

std::string makeRegisterDGroupRequest(IRequestHost& host, const TGroup& group,
                                      const std::string& packetId) {
  const std::string& creator = group.creatorQuarid;
  const bool isDGroup = group.groupQuarid.starts_with("d.");
  const Json::Value data = jsonObject({
      {"quarid", creator},
      {"pubKey", creatorKey(group)},
      {"nickName", nameOrDefault(group.creatorName, creator)},
      {isDGroup ? "groupChat" : "appQuarid", group.groupQuarid},
      {isDGroup ? "groupChatName" : "appName", group.groupName},
      {isDGroup ? "groupRemark" : "appRemark", group.remarkName},
      {"memberExtData", memberExtData(host, creator, group.creatorName)},
      {"extData", groupExtData(host, creator, group.groupName)},
  });
  const Json::Value content = jsonObject({{"path", isDGroup ? "A001" : "B101"},
                                          {"id", packetId},
                                          {"ts", nowMillis()},
                                          {"data", data}});
  return styledJson(jsonObject({{"body_type", toNumber(BodyType::Command)}, {"content", content}}));
}

std::string makeInviteToGroupRequest(IRequestHost& host, const GroupRef& group,
                                     const MemberList& invitees) {
  Json::Value body = jsonObject({{"inviteExtData", memberExtData(host, group.own, group.own)}});
  for (const MemberPtr& invitee : invitees) {
    if (invitee->memberQuarid.empty()) continue;
    body["invitees"].append(inviteeItem(host, group.own, *invitee)).removeMember("nickName");
  }
  return cGroupRequest("from", group, std::move(body));
}

std::string makeInviteToGroupNGroupRequest(IRequestHost& host, const GroupRef& group,
                                           const std::string& ownName, const MemberList& invitees) {
  Json::Value body = jsonObject(
      {{"nickName", ownName}, {"inviteExtData", memberExtData(host, group.own, ownName)}});
  for (const MemberPtr& invitee : invitees) {
    if (invitee->memberQuarid.empty()) continue;
    body["invitees"].append(inviteeItem(host, group.own, *invitee));
  }
  return nGroupRequest("B102", group, withSessionExtData(host, group, std::move(body)));
}

std::optional<std::string> makeInviteToGroupDGroupRequest(IRequestHost& host, const GroupRef& group,
                                                          const std::string& ownName,
                                                          const MemberList& invitees,
                                                          std::optional<int64_t> barCodeTime) {
  const auto storedFor = [&](const Member& invitee) {
    return GroupRef{barCodeTime ? invitee.memberQuarid : group.own, group.address};
  };
  Json::Value body;
  for (const MemberPtr& invitee : invitees) {
    if (isActiveMember(storedFor(*invitee), invitee->memberQuarid)) continue;
    body["invitees"].append(inviteeItem(host, group.own, *invitee));
  }
  if (body.isNull()) return std::nullopt;

  if (barCodeTime) {
    setJsonMembers(body, {{"timestamp", *barCodeTime}, {"type", kInvitationByBarCode}});
  }
  setJsonMembers(
      body, {{"nickName", ownName}, {"memberExtData", memberExtData(host, group.own, ownName)}});
  return dGroupRequest("A002", group,
                       withSessionExtData(host, storedFor(*invitees.front()), std::move(body)));
}

std::string makeReplyJoinGroupInvitationRequest(IRequestHost& host, const GroupRef& group,
                                                bool accepted, const std::string& vCard,
                                                const std::string& ownName) {
  return cGroupRequest("from", group,
                       jsonObject({{"name", ownName},
                                   {"accepted", accepted},
                                   {"vCard", vCard},
                                   {"memberExtData", memberExtData(host, group.own, ownName)}}));
}

std::string makeReplyJoinGroupInvitationNGroupRequest(IRequestHost& host, const GroupRef& group,
                                                      bool accepted, const std::string& ownName) {
  return nGroupRequest("B104", group,
                       jsonObject({{"nickName", ownName},
                                   {"accepted", accepted},
                                   {"memberExtData", memberExtData(host, group.own, ownName)}}));
}

std::string makeApplyToJoinGroupRequest(IRequestHost& host, const GroupRef& group,
                                        const JoinApplication& application) {
  const std::string& name = application.memberName;
  return cGroupRequest(
      "quarid", group,
      applicationMembers(
          host, group, application, nameOrDefault(name, group.own),
          {{"name", name}, {"avatarUrl", application.avatarUrl}, {"vCard", application.vCard}}));
}

std::string makeApplyToJoinGroupDGroupRequest(IRequestHost& host, const GroupRef& group,
                                              const JoinApplication& application) {
  const std::string& name = application.memberName;
  return dGroupRequest(
      "A003", group,
      applicationMembers(host, group, application, name,
                         {{"nickName", name}, {"qrCodeTs", application.timestamp}}));
}

std::string makeApplyToJoinGroupNGroupRequest(IRequestHost& host, const GroupRef& group,
                                              const JoinApplication& application) {
  const std::string& name = application.memberName;
  return nGroupRequest("B107", group,
                       applicationMembers(host, group, application, nameOrDefault(name, group.own),
                                          {{"nickName", name},
                                           {"remark", application.remark},
                                           {"qrCodeTs", application.timestamp}}));
}

std::string makeAuditJoinApplicationRequest(IRequestHost& host, const GroupRef& group,
                                            const JoinAudit& audit) {
  Json::Value body = auditMembers(host, audit);
  body["auditor"] = group.own;
  return cGroupRequest("from", group, std::move(body));
}

std::string makeAuditJoinApplicationNGroupRequest(IRequestHost& host, const GroupRef& group,
                                                  const JoinAudit& audit) {
  return nGroupRequest("B108", group, auditMembers(host, audit));
}

}  // namespace lvrx
