#include "chat/api/icontactmanager.h"
#include "chat/codec/gatewayrequest.h"
#include "chat/codec/groupmembershipbodies.h"
#include "chat/group/grouprows.h"
#include "chat/group/tgroupmanager.h"
#include "common/clock.h"
#include "common/json.h"
#include "common/jsonobject.h"
#include "common/pinyin.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

TError loggedFailure(const char* text) {
  LOG_ERROR << " error:" << text;
  return {kErrFailed, text};
}

}  // namespace

TError TGroupManagerImpl::registerCGroup(const GroupPtr& group) {
  Json::Value reply;
  const TError result = askGateway(client_,
                                   {.command = CMD_G_REGISTER_GROUP,
                                    .sender = group->creatorQuarid,
                                    .body = makeRegisterGroupRequest(client_, *group)},
                                   reply);
  if (!result.isSuccess()) return result;
  LOG_INFO << "parse register group response successfully, groupType is "
           << toNumber(group->groupType);
  return storeCreatedGroup(group, member(reply, "data"));
}

TError TGroupManagerImpl::storeCreatedGroup(const GroupPtr& group, const Json::Value& data) {
  if (!data.isObject()) return loggedFailure("data is not found from response");
  if (!group->groupName.empty()) group->groupNamePinyin = textToPinyin(group->groupName);
  group->agentPubKey = readString(data, "groupPubKey");
  group->sharedKey = readString(data, "sharedKey");
  group->myQuarid = group->creatorQuarid;
  group->createTime = nowMillis();
  group->currNum = 1;
  group->admins.push_back(group->creatorQuarid);
  if (!db().addGroupList({group})) return loggedFailure("failed to registerGroupInfo in db!!!");
  LOG_INFO << "registerGroupInfo in db successfully.";

  const GroupRef created{group->myQuarid, group->groupQuarid};
  const MemberPtr creator = makeMember(created, created.own, MemberStatus::Active);
  creator->amIadmin = MemberRole::Admin;
  if (!db().saveGroupMemberList(created.own, {creator})) {
    return loggedFailure("failed to add groupMember for registerGroup in db");
  }
  client_.getContactManager().createContact(groupToContact(*group), /*addNotice=*/false);
  updateGroupSession(created, ChatType::CGroup, group->createTime, group->groupName);
  return {};
}

// The rows come with the event that answers the request.
TError TGroupManagerImpl::registerDGroup(const GroupPtr& group, Completion done) {
  TGroup asked = *group;
  const std::string& creator = asked.creatorQuarid;
  if (asked.myQuarid.empty()) asked.myQuarid = creator;
  const std::string service = groupCreationAddress(creator);
  const std::string packetId = createGuid();

  AddressedRequest request{
      .receiver = service,
      .packetId = packetId,
      .extraData = styledJson(jsonObject({{"type", "C000"}, {"from", creator}, {"to", service}})),
      .body = [this, asked,
               packetId] { return makeRegisterDGroupRequest(client_, asked, packetId); },
  };
  return requester_.send({creator, service}, std::move(request), std::move(done),
                         onSuccess([this, asked] {
                           if (findGroupContact({asked.myQuarid, asked.groupQuarid})) return;
                           client_.getContactManager().createContact(groupToContact(asked),
                                                                     /*addNotice=*/false);
                         }));
}

}  // namespace lvrx
