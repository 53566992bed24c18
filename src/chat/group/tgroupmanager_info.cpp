#include "chat/codec/groupinfobodies.h"
#include "chat/group/grouprows.h"
#include "chat/group/tgroupmanager.h"
#include "chat/model/tcontact.h"
#include "chat/model/vcard.h"
#include "chat/session/sessionchanges.h"
#include "chat/session/tsessionmanager.h"
#include "common/json.h"
#include "common/pinyin.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

constexpr char kTrace[] = "[creategrouptrace] getGroupInfoFromServer";
constexpr int kInfoWithoutMembers = -2;  // The "status" of a C-group's query.

// Nothing when the chat type does not fit the address.
std::optional<AddressedRequest> infoRequest(const GroupRef& group, ChatType chatType) {
  if (chatType == ChatType::DGroup && group.address.starts_with("d.")) {
    return serviceQuery(group, GroupKind::DGroup,
                        [=] { return makeGetGroupInfoDGroupRequest(group); });
  }
  if (chatType == ChatType::NGroup) {
    return serviceQuery(group, GroupKind::NGroup,
                        [=] { return makeGetGroupInfoNGroupRequest(group); });
  }
  if ((chatType == ChatType::Group && group.address.starts_with("g.")) ||
      (chatType == ChatType::CGroup && group.address.starts_with("c."))) {
    return AddressedRequest{.command = CMD_G_GET_GROUPINFO, .receiver = group.address, .body = [=] {
                              return makeGetGroupInfoRequest(group, kInfoWithoutMembers);
                            }};
  }
  return std::nullopt;
}

// Each of these three gives the object that it has read.
const Json::Value& readDGroup(const Json::Value& data, TGroup& record) {
  record.groupName = readString(data, "groupChatName");
  record.createTime = readInt64(data, "createTime");
  record.remarkName = readString(data, "groupRemark");
  return data;
}

void readKeysAndTime(const Json::Value& object, TGroup& record) {
  record.groupAgentPubKey = readString(object, "groupPubKey");
  record.sharedKey = readString(object, "sharedKey");
  record.createTime = readInt64(object, "timestamp");
}

const Json::Value& readNGroup(const Json::Value& data, TGroup& record) {
  const Json::Value& object = member(data, "appInfo");
  readKeysAndTime(object, record);
  record.groupName = readString(object, "appName");
  record.remarkName = readString(object, "appRemark");
  return object;
}

const Json::Value& readCGroup(const Json::Value& data, TGroup& record) {
  const Json::Value& object = member(data, "groupinfo");
  readKeysAndTime(object, record);
  record.groupCard = readString(object, "vCard");
  record.groupType = GroupType{readInt(object, "type")};
  record.interactType = readInt(object, "secondType");
  if (VCard card; parseVCard(record.groupCard, card)) {
    record.groupName = card.name.m_value;
    if (record.remarkName.empty()) record.remarkName = card.note.m_value;
  } else {
    record.groupName = readString(object, "groupName");
    record.remarkName = record.groupCard;
  }
  return object;
}

// An applicant and a blacklisted member keep the group, although the gateway lists no members.
bool waitsOutside(const GroupRef& group) {
  const MemberPtr own = findMember(group, group.own);
  return own && (own->status == MemberStatus::Applying || own->status == MemberStatus::Audited ||
                 own->status == MemberStatus::Blacklisted);
}

// The last admin stands for the creator.
void takeAdmins(const MemberList& members, TGroup& record) {
  record.admins.clear();
  for (const MemberPtr& admin : members) {
    if (admin->amIadmin <= MemberRole::Ordinary) continue;
    record.creatorQuarid = admin->memberQuarid;
    record.creatorCard = admin->cardContent;
    record.admins.push_back(admin->memberQuarid);
  }
}

// Saves the record, which takes from the stored row whatever the refresh has not brought. That is
// read in the same step, so that the events handled meanwhile stay counted.
bool storeRefreshed(const GroupRef& group, const GroupPtr& record, bool withMembers) {
  return db().inTransaction(group.own, [&] {
    GroupPtr stored = std::make_shared<TGroup>();
    db().getGroup(group.own, group.address, stored);
    if (record->chatType != ChatType::NGroup) record->config = stored->config;
    if (!withMembers || record->creatorQuarid.empty()) {
      record->creatorQuarid = stored->creatorQuarid;
      record->creatorCard = stored->creatorCard;
    }
    if (withMembers) {
      record->currNum = db().countGroupMembersByStatus(group.own, group.address, /*invited=*/false);
    } else {
      record->admins = stored->admins;
      record->currNum = stored->currNum;
      record->memberTimestamp = stored->memberTimestamp;
    }
    return db().saveGroupList({record});
  });
}

void refreshSession(IClient& client, const GroupRef& group, const TGroup& record) {
  const SessionPtr session =
      TSessionManager::getSession(client, group.sessionId(), record.chatType, 0, /*create=*/true);
  if (!session) return;
  SessionParams params{.title = record.groupName, .avatar = record.groupAvatarUrl};
  if (!record.stickMsgId.empty()) {
    params.stickMsgId = record.stickMsgId == kNothingPinned ? "" : record.stickMsgId;
  }
  setParams(*session, params);
  LOG_INFO << kTrace << "->updateGroupInfo:" << group.sessionId() << " " << record.groupName;
}

}  // namespace

TError TGroupManagerImpl::getGroupInfoFromServer(const GroupInfoQuery& asked, TGroupInfo& info,
                                                 CompletionWith<TGroupInfo> done) {
  const GroupRef group = GroupRef::ofSession(asked.sessionId);
  if (!group.isComplete()) return wrongParams(group);
  LOG_INFO << kTrace << " start :" << asked.sessionId;
  GroupInfoQuery query = asked;
  if (group.address.starts_with("d.")) query.chatType = ChatType::DGroup;
  std::optional<AddressedRequest> request = infoRequest(group, query.chatType);
  if (!request) return {kErrFailed, ""};

  auto read = [=, this](TGroupInfo& fetched, const TError& result, const Json::Value& reply) {
    LOG_INFO << kTrace << " deal with" << query.sessionId << ".server return:" << result;
    if (result.code == kReplyNoSuchGroup) removeLocalGroup(group);
    if (!result.isSuccess()) return result;
    // Anything else would replace the stored name and key with nothing.
    const Json::Value& data = member(reply, "data");
    return data.isObject() ? applyGroupInfo(query, fetched, data) : TError(kErrGroupRefuses, "");
  };
  return requester_.ask(group, std::move(*request), info, std::move(done), std::move(read));
}

TError TGroupManagerImpl::applyGroupInfo(const GroupInfoQuery& query, TGroupInfo& info,
                                         const Json::Value& data) {
  const GroupRef group = GroupRef::ofSession(query.sessionId);
  if (!info.group) info.group = std::make_shared<TGroup>();
  TGroup& record = *info.group;
  record.chatType = query.chatType;
  readGroupInfo(group, data, record);
  if (query.status != GroupRefresh::InfoOnly) syncGroupContact(record);

  if (query.chatType == ChatType::NGroup) {
    const TError fetched = getGroupConfigFromServer(query.sessionId, record.config, false, {});
    if (!fetched.isSuccess()) return fetched;
  }

  bool withMembers = false;
  if (query.status != GroupRefresh::InfoOnly && query.status != GroupRefresh::WithoutMembers) {
    MemberList members;
    const TError listed =
        getGroupMembersFromServer(query.sessionId, query.chatType, members, record.memberTimestamp);
    if (listed.code == kReplyNotAMember && !waitsOutside(group)) {
      LOG_INFO << kTrace << "->getGroupMembersFromServer " << query.sessionId
               << ".server return: " << listed << " delete group";
      removeLocalGroup(group);
      return listed;
    }
    withMembers = listed.isSuccess();
    takeAdmins(members, record);
    info.groupMembers.insert(info.groupMembers.end(), members.begin(), members.end());
  }

  record.stickMsgId =
      query.stick ? readString(member(data, "stickMsg"), "msgId", kNothingPinned) : "";
  refreshSession(client_, group, record);
  if (storeRefreshed(group, info.group, withMembers)) return {};
  const TError failure(kErrFailed, "failed to updateGroupInfo in db");
  LOG_ERROR << failure.desc;
  return failure;
}

void TGroupManagerImpl::readGroupInfo(const GroupRef& group, const Json::Value& data,
                                      TGroup& record) {
  record.myQuarid = group.own;
  record.groupQuarid = group.address;
  const Json::Value& object = record.chatType == ChatType::DGroup   ? readDGroup(data, record)
                              : record.chatType == ChatType::NGroup ? readNGroup(data, record)
                                                                    : readCGroup(data, record);
  if (adoptExtData(readString(object, "extData"), group.address, record.groupName)) {
    record.avatar = record.groupAvatarUrl = imageUrl(group);
  }
  record.groupNamePinyin = textToPinyin(record.groupName);
  record.remarkNamePinYin = textToPinyin(record.remarkName);
}

}  // namespace lvrx
