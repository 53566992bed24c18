/*
 * Reads and writes the rows of one group through `db()`, found by the own address and the group
 * address in `GroupRef`. Changes to single members go through `updateMember`, which adds the
 * column that selects the row. The column builders derive the pinyin from the name, so that both
 * are written together. Functions that change several rows, or write what they have just read, run
 * inside `atomically`, which keeps counts and lists in line with the members.
 */
#include "chat/group/grouprows.h"

#include "chat/codec/commalist.h"
#include "chat/codec/groupkind.h"
#include "common/pinyin.h"
#include "tlog/log.h"

namespace lvrx {

GroupPtr findGroup(const GroupRef& group) {
  GroupPtr stored;
  return db().getGroup(group.own, group.address, stored) ? stored : nullptr;
}

// Also false for null, so a caller that must tell an absent group from a fetched one has to test
// the pointer as well.
bool isPlaceholder(const GroupPtr& group) {
  return group && group->creatorQuarid == kUnknownCreator;
}

MemberPtr findMember(const GroupRef& group, const std::string& address) {
  MemberPtr stored;
  return db().getGroupMember(group.own, group.address, address, stored) ? stored : nullptr;
}

MemberPtr makeMember(const GroupRef& group, const std::string& address, MemberStatus status) {
  return std::make_shared<Member>(
      Member{.memberQuarid = address, .groupQuarid = group.address, .status = status});
}

void setMemberName(Member& member, const std::string& name) {
  member.memberName = name;
  member.memberNamePinYin = textToPinyin(name);
  // Joins the name and its pinyin in one text, so that a search there can match either.
  member.searchAbleContent = name + member.memberNamePinYin;
}

// Takes the columns by value to add the key to its own copy. An entry of that name from the caller
// is overwritten.
bool updateMember(const GroupRef& group, const std::string& address, ColumnTexts columns) {
  columns["memberQuarid"] = address;
  return db().updateGroupMember(group.own, group.address, columns);
}

void setMemberStatus(const GroupRef& group, const std::string& address, MemberStatus status) {
  updateMember(group, address, {{"status", std::to_string(toNumber(status))}});
}

void setMemberRole(const GroupRef& group, const std::string& address, bool isAdmin) {
  updateMember(group, address, {{"amIadmin", isAdmin ? "1" : "0"}});
}

// Goes through a temporary `Member`, so that an update derives the same values as `setMemberName`
// does for a new record.
ColumnTexts memberNameColumns(const std::string& name) {
  Member named;
  setMemberName(named, name);
  return {{"memberName", name},
          {"memberNamePinYin", named.memberNamePinYin},
          {"searchAbleContent", named.searchAbleContent}};
}

ColumnTexts groupNameColumns(const std::string& name) {
  return {{"groupName", name}, {"groupNamePinyin", textToPinyin(name)}};
}

ColumnTexts groupRemarkColumns(const std::string& remark) {
  return {{"remarkName", remark}, {"remarkNamePinYin", textToPinyin(remark)}};
}

void deleteMembers(const GroupRef& group, const std::vector<std::string>& addresses,
                   int minimumCount) {
  atomically(group, [&] {
    int active = 0;
    for (const std::string& address : addresses) {
      // Asked before the row is deleted, since the count depends on the status the member had. Of
      // three addresses with two active members, three rows are deleted and the count changes by
      // -2.
      if (isActiveMember(group, address)) ++active;
      db().deleteGroupMember(group.own, group.address, address);
    }
    db().changeGroupCurrNum(group.own, group.address, -active, minimumCount);
  });
}

void markMembersRemoved(const GroupRef& group, const MemberList& members) {
  atomically(group, [&] {
    for (const MemberPtr& member : members) {
      setMemberStatus(group, member->memberQuarid, MemberStatus::Removed);
      db().deleteGroupMemberExtKey(group.own, group.address, member->memberQuarid, kApplyStatus);
    }
    // Recounts after the loop, so that it sees the new statuses. Unlike a subtraction, this stays
    // right when a member was already marked as removed.
    db().recountGroupCurrNum(group.own, group.address);
  });
}

// `setMemberRole` changes only the member's row, so the list in the group's row needs this call
// afterwards. Reading and writing in one step keeps a role change in between from being lost.
void refreshGroupAdmins(const GroupRef& group) {
  atomically(group, [&] {
    MemberList admins;
    db().getGroupAdmins(group.own, group.address, admins);
    std::vector<std::string> addresses;
    for (const MemberPtr& admin : admins) addresses.push_back(admin->memberQuarid);
    db().updateGroup(group.own, group.address, {{"admins", joinWithComma(addresses)}});
  });
}

void saveGroupConfig(const GroupRef& group, const std::string& config) {
  db().updateGroup(group.own, group.address, {{"config", config}});
}

// A failure is only logged; the caller gets no sign that the row may still be there.
void deleteGroupInfo(const GroupRef& group) {
  if (db().deleteGroup(group.own, group.address)) return;
  LOG_ERROR << " failed to delete group " << group.address << " for user " << group.own;
}

void deleteAllGroupMembers(const GroupRef& group) {
  if (db().deleteGroupMembers(group.own, group.address)) return;
  LOG_ERROR << " failed to deleteAllGroupMembers for group " << group.address << " for user "
            << group.own;
}

}  // namespace lvrx
