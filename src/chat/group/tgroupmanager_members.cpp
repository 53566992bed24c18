#include <algorithm>

#include "chat/codec/gatewayrequest.h"
#include "chat/codec/groupinfobodies.h"
#include "chat/group/grouprows.h"
#include "chat/group/tgroupmanager.h"
#include "common/json.h"
#include "common/pinyin.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

constexpr const char* kGroupKeys[] = {"groupChat", "appQuarid", "groupQuarid"};

GatewayRequest membersRequest(const GroupRef& group, GroupKind kind, int64_t since) {
  GatewayRequest request{.command = CMD_G_QUERY_MEMBER, .sender = group.own, .via = group.address};
  if (kind == GroupKind::CGroup) {
    request.body = makeQueryGroupMembersRequest(group, since);
    return request;
  }
  const AddressedRequest query = serviceQuery(group, kind, {});
  request.command = query.command;
  request.receiver = query.receiver;
  request.extraData = query.extraData;
  request.body = kind == GroupKind::DGroup ? makeQueryGroupMembersDGroupRequest(group)
                                           : makeQueryGroupMembersNGroupRequest(group, since);
  return request;
}

std::string groupOf(const Json::Value& item, const std::string& asked) {
  for (const char* key : kGroupKeys) {
    if (std::string address = readString(item, key); !address.empty()) return address;
  }
  return asked;
}

}  // namespace

TError TGroupManagerImpl::getGroupMembersFromServer(const std::string& sessionId, ChatType chatType,
                                                    MemberList& members, int64_t& memberTimestamp) {
  const GroupRef group = GroupRef::ofSession(sessionId);
  if (!group.isComplete()) return wrongParams(group);
  const GroupPtr stored = findGroup(group);
  memberTimestamp = stored ? stored->memberTimestamp : 0;
  const GroupKind kind = chatType == ChatType::NGroup && !group.address.starts_with("d.")
                             ? GroupKind::NGroup
                             : groupKindOf(client_, group.own, group.address);

  const GroupTenure::Mark since = GroupTenure::instance().mark();
  Json::Value reply;
  const TError result = askGateway(client_, membersRequest(group, kind, memberTimestamp), reply);
  if (!result.isSuccess()) return result;
  if (!stillMine(group, since)) return groupLeftMeanwhile();

  MemberList changed;
  const auto store = [&] {
    return db().saveGroupMemberList(group.own, changed) &&
           db().updateGroup(group.own, group.address,
                            {{"memberTimestamp", std::to_string(memberTimestamp)}});
  };
  if (getMembersFromJson(group, member(reply, "data"), changed, memberTimestamp) > 0 && !store()) {
    LOG_ERROR << " failed to getGroupMembersFromServer";
    return {kErrFailed, "failed to addGroupMember in db"};
  }
  if (!stillMine(group, since)) {
    dropGroup(group);
    return groupLeftMeanwhile();
  }
  getGroupMembersFromLocal(sessionId, members);
  return {};
}

size_t TGroupManagerImpl::getMembersFromJson(const GroupRef& group, const Json::Value& array,
                                             MemberList& members, int64_t& memberTimestamp) {
  if (!array.isArray()) {
    LOG_WARNING << " groupMembers is null";
  } else if (array.empty()) {
    LOG_WARNING << "groupMembers size < 1 is 0";
  }
  for (const Json::Value& item : elements(array)) {
    const int64_t updateTime = readInt64(item, "updateTime");
    memberTimestamp = std::max(memberTimestamp, updateTime);
    Member& read = *members.emplace_back(std::make_shared<Member>(Member{
        .memberQuarid = readString(item, "quarid"),
        .groupQuarid = groupOf(item, group.address),
        .pubKey = readString(item, "pubKey"),
        .remarkName = readString(item, "remarkName"),
        .permissionType = readString(item, "permissionType"),
        .status = MemberStatus{readInt(item, "status")},
        .cardContent = readString(item, "vCard"),
        .amIadmin = MemberRole{readInt(item, "type")},
        .timestamp = std::max(readInt64(item, "timestamp"), updateTime),
    }));
    std::string name = readString(item, "nickName");
    adoptExtData(readString(item, "memberExtData"), read.memberQuarid, name);
    setMemberName(read, name);
    if (!read.remarkName.empty()) read.remarkNamePinYin = textToPinyin(read.remarkName);
    read.avatarUrl = imageUrl(group, read.memberQuarid);
  }
  return members.size();
}

}  // namespace lvrx
