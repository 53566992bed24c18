#pragma once

#include <map>
#include <string>
#include <string_view>

#include "chat/db/tdbaccess.h"
#include "chat/model/fwd.h"

namespace lvrx {

// The members of an account's groups. Edits and deletions are true also when the member is not
// stored; reads are false when they find nothing.
class GroupMemberTable : public virtual DbAccess {
 public:
  // Adds or replaces, skipping members that lack an address. A stored member keeps its `ext`, and
  // the caller's record takes that too. False for an empty list.
  bool saveGroupMemberList(std::string_view myQuarid, const MemberList& members);
  // Writes the entries that are named like a column, numbers in decimal, to the member that the
  // entry "memberQuarid" names. False when no entry names a column.
  bool updateGroupMember(std::string_view myQuarid, std::string_view groupQuarid,
                         const std::map<std::string, std::string>& values);
  bool updateGroupMemberExt(std::string_view myQuarid, std::string_view groupQuarid,
                            std::string_view memberQuarid, const std::string& key,
                            const std::string& value);
  // False when the member's `ext` has no such key.
  bool deleteGroupMemberExtKey(std::string_view myQuarid, std::string_view groupQuarid,
                               std::string_view memberQuarid, const std::string& key);
  bool deleteGroupMember(std::string_view myQuarid, std::string_view groupQuarid,
                         std::string_view memberQuarid);
  bool deleteGroupMembers(std::string_view myQuarid, std::string_view groupQuarid);

  // Of any status.
  bool getGroupMember(std::string_view myQuarid, std::string_view groupQuarid,
                      std::string_view memberQuarid, MemberPtr& out);
  bool getGroupMembers(std::string_view myQuarid, std::string_view groupQuarid, MemberList& out);
  // Either the invited or the active members.
  bool getGroupMembersByStatus(std::string_view myQuarid, std::string_view groupQuarid,
                               bool invited, MemberList& out);
  int countGroupMembersByStatus(std::string_view myQuarid, std::string_view groupQuarid,
                                bool invited);
  // Active ones only.
  void getGroupAdmins(std::string_view myQuarid, std::string_view groupQuarid, MemberList& out);
};

}  // namespace lvrx
