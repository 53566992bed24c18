// The stored rows of one group. Each function is one step for other threads, and none asks the
// network or tells a listener.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "chat/codec/groupmembershipbodies.h"
#include "chat/db/tdbimpl.h"
#include "chat/model/member.h"
#include "chat/model/tgroup.h"

namespace lvrx {

// Members of `Member::ext`.
inline constexpr char kApplyStatus[] = "applystatus";
inline constexpr char kApplyRemark[] = "apply_remark";

using ColumnTexts = std::map<std::string, std::string>;

inline LVRXDBImpl& db() { return LVRXDBImpl::getInstance(); }

// Null when there is no such row. A group without a creator counts as absent.
GroupPtr findGroup(const GroupRef& group);
// The row that an invitation writes, to remember the kind of the group until it is fetched.
bool isPlaceholder(const GroupPtr& group);
MemberPtr findMember(const GroupRef& group, const std::string& address);

// A record that is not stored yet.
MemberPtr makeMember(const GroupRef& group, const std::string& address, MemberStatus status);
// Sets the name and what is derived from it.
void setMemberName(Member& member, const std::string& name);

// These change nothing where there is no row.
bool updateMember(const GroupRef& group, const std::string& address, ColumnTexts columns);
void setMemberStatus(const GroupRef& group, const std::string& address, MemberStatus status);
void setMemberRole(const GroupRef& group, const std::string& address, bool isAdmin);
ColumnTexts memberNameColumns(const std::string& name);
ColumnTexts groupNameColumns(const std::string& name);
ColumnTexts groupRemarkColumns(const std::string& remark);

// Deletes the rows and takes the active ones off the member count, unless that would fall below
// `minimumCount`.
void deleteMembers(const GroupRef& group, const std::vector<std::string>& addresses,
                   int minimumCount);
// Keeps the rows, as removed members without an application, and counts the rest.
void markMembersRemoved(const GroupRef& group, const MemberList& members);

// Rewrites the group's list of admins from its members.
void refreshGroupAdmins(const GroupRef& group);
void saveGroupConfig(const GroupRef& group, const std::string& config);

void deleteGroupInfo(const GroupRef& group);
void deleteAllGroupMembers(const GroupRef& group);

// Makes the calls of `work` one step. It must not wait for the network.
template <typename Work>
void atomically(const GroupRef& group, Work work) {
  db().inTransaction(group.own, [&] {
    work();
    return true;
  });
}

}  // namespace lvrx
