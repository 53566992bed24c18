// The events about a group itself, and about the names and roles of its members.
#include "chat/group/groupnotice.h"
#include "chat/group/grouprows.h"
#include "chat/group/tgroupmanager.h"
#include "common/pinyin.h"
#include "tlog/log.h"

namespace lvrx {

// This event has "data" in place of a body, since it is also the answer to the creation request.
void TGroupManagerImpl::onGroupCreated(const GroupNotifyEvent& event) {
  LOG_INFO << " onGroupCreated " << event;
  if (!event.hasPayload()) return;
  const Json::Value& data = member(event.parsedPayload, "data");
  const bool isDGroup = event.isOfDGroup();
  const GroupRef group{event.to, readString(data, isDGroup ? "groupChat" : "appQuarid")};
  if (std::string name; group.isComplete()) {
    adoptExtData(readString(data, "memberExtData"), group.own, name);
    adoptExtData(readString(data, "extData"), group.address, name);
    const GroupPtr created = syncGroup(group, isDGroup ? ChatType::DGroup : ChatType::NGroup).group;
    listeners_.notify(&IGroupListener::onCreateGroup, group.sessionId(),
                      created ? created->groupName : "");
  }
  onRecvSecondReply(event);
}

void TGroupManagerImpl::onGroupDisbanded(const GroupNotifyEvent& event, bool) {
  removeLocalGroup(event.group());
  listeners_.notify(&IGroupListener::onGroupDisbanded, event.sessionId, event.groupQuarid,
                    event.quarid);
}

void TGroupManagerImpl::onRecvGroupCardUpdated(const GroupNotifyEvent& event, bool offline) {
  const std::optional<GroupNotice> notice = createGroupNotice(event, offline);
  if (!notice) return;
  const GroupRef group = event.group();
  std::string name = event.groupName;
  ColumnTexts columns;
  if (event.hasPayload()) {
    const Json::Value& body = event.body();
    const bool isDGroup = event.isOfDGroup();
    name = nameInExtData(body, "extData", readString(body, isDGroup ? "groupChatName" : "appName"));
    columns = groupRemarkColumns(readString(body, isDGroup ? "groupRemark" : "appRemark"));
  }

  const GroupPtr stored = findGroup(group);
  if (!name.empty()) {
    columns.merge(groupNameColumns(name));
    db().updateGroup(group.own, group.address, columns);
  }
  if (stored && stored->groupName == name) return announceAlone(*notice);
  if (stored && !name.empty()) {
    stored->groupName = name;
    stored->groupNamePinyin = textToPinyin(name);
    stored->avatar = imageUrl(group);
    syncGroupContact(*stored);
  }
  listeners_.notify(&IGroupListener::onReceiveGroupCardUpdated, event.sessionId, group.address,
                    event.quarid, notice->message);
}

void TGroupManagerImpl::onRecvGroupConfigUpdated(const GroupNotifyEvent& event, bool) {
  const Json::Value& text = member(event.body(), "appConfigs");
  if (!event.hasPayload() || !text.isConvertibleTo(Json::stringValue)) return;
  const std::string config = stringOf(text);
  saveGroupConfig(event.group(), config);
  listeners_.notify(&IGroupListener::onReceiveSettingUpdated, event.sessionId, config);
}

void TGroupManagerImpl::onRecvMemberNameUpdated(const GroupNotifyEvent& event, bool) {
  const Json::Value& body = event.body();
  const std::string name = nameInExtData(body, "extData", readString(body, "nickName"));
  if (name.empty()) return;
  updateMember(event.group(), event.quarid, memberNameColumns(name));
  listeners_.notify(&IGroupListener::onReceiveMemberNameUpdated, event.sessionId, event.quarid,
                    name);
}

void TGroupManagerImpl::onMemberBlackListChanged(const GroupNotifyEvent& event, bool) {
  const GroupRef group = event.group();
  const bool inBlacklist = event.eventType == LVRX_EVENT_GROUP_MEMBER_IN_BLACKLIST;
  const MemberStatus status = inBlacklist ? MemberStatus::Blacklisted : MemberStatus::Unblacklisted;
  const std::vector<std::string> addresses =
      event.hasPayload() ? stringsOf(member(event.body(), "blackList")) : std::vector{event.quarid};
  for (const std::string& address : addresses) setMemberStatus(group, address, status);
  refreshGroupAdmins(group);
  listeners_.notify(&IGroupListener::memberChangedInBlackList, event.sessionId, group.address,
                    event.quarid, event.quarid == group.own, inBlacklist);
}

void TGroupManagerImpl::onMemberAdminRoleChanged(const GroupNotifyEvent& event, bool) {
  const GroupRef group = event.group();
  const bool isAdmin = event.eventType == LVRX_EVENT_GROUP_MEMBER_SET_ADMIN;
  setMemberRole(group, event.quarid, isAdmin);
  refreshGroupAdmins(group);
  listeners_.notify(&IGroupListener::memberChangedInAdminRole, event.sessionId, group.address,
                    event.quarid, event.quarid == group.own, isAdmin);
}

}  // namespace lvrx
