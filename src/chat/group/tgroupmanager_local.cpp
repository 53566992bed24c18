/*
 * Answers questions about groups and their members from the local database and edits the extension
 * values of a member. Results come back through reference parameters next to a TError, where a
 * default-constructed one means success. getGroupChatType is the exception that may ask the
 * server, once neither the stored group nor the session knows the kind.
 */
#include "chat/group/grouprows.h"
#include "chat/group/tgroupmanager.h"
#include "chat/session/tsessionmanager.h"
#include "common/json.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

// For queries whose failure the caller must hear of; the admin and inviting lists return success
// without consulting their query's outcome.
TError noMembers(const GroupRef& group) {
  LOG_ERROR << " failed to getGroupMember in local db  for " << group.own << " group "
            << group.address;
  return {kErrFailed, "failed to getGroupMembers in local db"};
}

TError notAMember() {
  LOG_INFO << "member already leaves group";
  return {kErrFailed, "member is not in Group"};
}

// The lists overlap, because the application status lives in ext and not in the row's status. An
// active member whose ext still says "approved" lands in both groupMembers and
// groupApplyingMembers, while an Audited row without that key lands in none. Entries are appended,
// so a TGroupInfo that already holds members keeps them.
void sortIntoLists(const MemberList& members, TGroupInfo& info) {
  for (const MemberPtr& member : members) {
    if (member->status == MemberStatus::Active) info.groupMembers.push_back(member);
    if (member->status == MemberStatus::Invited) info.groupInvitingMembers.push_back(member);
    // Any value counts, including "approved" and "rejected", so applications already decided stay
    // listed.
    if (!readString(parseJsonOrNull(member->ext), kApplyStatus).empty()) {
      info.groupApplyingMembers.push_back(member);
    }
  }
}

}  // namespace

TError TGroupManagerImpl::getGroupInfoFromLocal(const std::string& sessionId, TGroupInfo& info) {
  const GroupRef group = GroupRef::ofSession(sessionId);
  if (!group.isComplete()) return wrongParams(group);
  const GroupPtr stored = findGroup(group);
  if (!stored) {
    // Even on failure the caller gets a record that names the account and the group. A record
    // passed in is reused and keeps its other fields.
    if (!info.group) info.group = std::make_shared<TGroup>();
    info.group->myQuarid = group.own;
    info.group->groupQuarid = group.address;
    LOG_ERROR << " failed to  getGroupInfo in local db for " << group.own << " group "
              << group.address;
    return {kErrFailed, "failed to  getGroupInfo in local db"};
  }
  info.group = stored;
  MemberList members;
  // info.group is already replaced at this point, so an error from here comes with a valid group
  // but no members added.
  if (!db().getGroupMembers(group.own, group.address, members)) return noMembers(group);
  sortIntoLists(members, info);
  return {};
}

// Gives the group record alone, without members. On failure the caller's pointer is left as it
// was.
TError TGroupManagerImpl::getGroupInfoFromLocal(const std::string& sessionId, GroupPtr& record) {
  const GroupRef group = GroupRef::ofSession(sessionId);
  if (!group.isComplete()) return wrongParams(group);
  const GroupPtr stored = findGroup(group);
  if (!stored) return {kErrFailed, "failed to getGroupInfo from local db"};
  // Computed at each call and set on the returned record only; nothing is written back here, and
  // the overload that fills a TGroupInfo does not set it.
  stored->avatar = imageUrl(group);
  record = stored;
  return {};
}

TError TGroupManagerImpl::getGroupListFromLocal(const std::string& myQuarid, GroupList& groups) {
  if (db().getGroupList(myQuarid, groups)) return {};
  return {kErrFailed, "failed to getGroupInfoWithMyQurid in db"};
}

TError TGroupManagerImpl::getGroupCountByChatType(const std::string& myQuarid,
                                                  const std::vector<std::string>& chatTypes,
                                                  std::map<std::string, int>& counts) {
  if (db().countGroupsByChatType(myQuarid, chatTypes, counts)) return {};
  return {kErrFailed, "query local failure"};
}

TError TGroupManagerImpl::getGroupMembersFromLocal(const std::string& sessionId,
                                                   MemberList& members) {
  const GroupRef group = GroupRef::ofSession(sessionId);
  if (!group.isComplete()) return wrongParams(group);
  if (db().getGroupMembersByStatus(group.own, group.address, /*invited=*/false, members)) return {};
  return noMembers(group);
}

TError TGroupManagerImpl::getAdminListFromLocal(const std::string& sessionId, MemberList& admins) {
  const GroupRef group = GroupRef::ofSession(sessionId);
  if (!group.isComplete()) return wrongParams(group);
  // The outcome of the query is not examined, so an empty list after success does not prove that
  // the group has no admins.
  db().getGroupAdmins(group.own, group.address, admins);
  return {};
}

TError TGroupManagerImpl::getGroupInvitingMembersFromLocal(const std::string& sessionId,
                                                           MemberList& invitees) {
  const GroupRef group = GroupRef::ofSession(sessionId);
  if (!group.isComplete()) return wrongParams(group);
  db().getGroupMembersByStatus(group.own, group.address, /*invited=*/true, invitees);
  return {};
}

TError TGroupManagerImpl::getGroupInvitingMemberCountFromLocal(const std::string& sessionId,
                                                               int& count) {
  const GroupRef group = GroupRef::ofSession(sessionId);
  if (!group.isComplete()) return wrongParams(group);
  // Assigned only for a complete session id; after wrongParams the caller's value is unchanged.
  count = db().countGroupMembersByStatus(group.own, group.address, /*invited=*/true);
  return {};
}

TError TGroupManagerImpl::getGroupMemberInfoFromLocal(const std::string& sessionId,
                                                      const std::string& memberQuarid,
                                                      MemberPtr& member) {
  const GroupRef group = GroupRef::ofSession(sessionId);
  if (!group.isComplete()) return wrongParams(group);
  if (memberQuarid.empty()) return {kErrFailed, "params are wrong"};
  if (db().getGroupMember(group.own, group.address, memberQuarid, member)) return {};
  return {kErrFailed, "failed to getGroupMember in db"};
}

// Gives the kind of the group when the account is in it, and nullopt otherwise. Used as a
// condition, it tests whether a value is present, not which kind it is.
std::optional<ChatType> TGroupManagerImpl::isInGroup(const std::string& sessionId) {
  const GroupRef group = GroupRef::ofSession(sessionId);
  const GroupPtr stored = findGroup(group);
  // Both tests are needed: an invitation can store a group record before the account has joined,
  // and such a group must not count as joined.
  if (!stored || !isActiveMember(group, group.own)) return std::nullopt;
  return stored->chatType;
}

// Tries the cheapest source first: the stored group, then the session, then a request to the
// server. Callers should expect the last step to take as long as a server query does.
ChatType TGroupManagerImpl::getGroupChatType(const std::string& sessionId) {
  if (const GroupPtr stored = findGroup(GroupRef::ofSession(sessionId))) return stored->chatType;
  if (const SessionPtr session = TSessionManager::findSession(sessionId)) return session->chatType;
  TGroupInfo info;
  const GroupInfoQuery probe{sessionId, ChatType::NGroup, GroupRefresh::WithoutMembers, false};
  // The probe asks for the group as an NGroup and uses only whether that worked; the fetched info
  // is dropped. Every failure yields Group, so a lost connection gives the same answer as a group
  // of another kind.
  return getGroupInfoFromServer(probe, info, {}).isSuccess() ? ChatType::NGroup : ChatType::Group;
}

TError TGroupManagerImpl::updateGroupMemberExt(const std::string& sessionId,
                                               const std::string& memberQuarid,
                                               const std::string& key, const std::string& value) {
  const GroupRef group = GroupRef::ofSession(sessionId);
  if (!group.isComplete()) return wrongParams(group);
  // Any stored row will do, whatever its status, so values can also be set on people who are only
  // invited or applying.
  if (!findMember(group, memberQuarid)) return notAMember();
  db().updateGroupMemberExt(group.own, group.address, memberQuarid, key, value);
  return {};
}

TError TGroupManagerImpl::deleteGroupMemberExt(const std::string& sessionId,
                                               const std::string& memberQuarid,
                                               const std::string& key) {
  const GroupRef group = GroupRef::ofSession(sessionId);
  if (!group.isComplete()) return wrongParams(group);
  if (!findMember(group, memberQuarid)) return notAMember();
  // A failed delete is reported to the caller, whereas updateGroupMemberExt returns success once
  // the member has been found.
  if (db().deleteGroupMemberExtKey(group.own, group.address, memberQuarid, key)) return {};
  return {kErrFailed, "error"};
}

}  // namespace lvrx
