#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "chat/db/tdbaccess.h"
#include "chat/model/fwd.h"

namespace lvrx {

// The groups that an account knows. Edits and deletions are true also when the group is not stored.
class GroupTable : public virtual DbAccess {
 public:
  // Adds or replaces whole rows, each in the database of its `myQuarid`.
  bool saveGroupList(const GroupList& groups);
  bool addGroupList(const GroupList& groups) { return saveGroupList(groups); }
  // Leaves a stored row as it is.
  bool addGroupIfAbsent(const TGroup& group);

  // Writes the entries that are named like a column; false when none is. Numbers are given in
  // decimal, and "admins" as `joinAdmins` makes it.
  bool updateGroup(std::string_view myQuarid, std::string_view groupQuarid,
                   const std::map<std::string, std::string>& values);
  // Adds `delta` to the member count in one step. A decrease that would take it below `minimum`
  // is not made.
  bool changeGroupCurrNum(std::string_view myQuarid, std::string_view groupQuarid, int delta,
                          int minimum = 0);
  // Sets the member count to the number of stored active members, in one step.
  bool recountGroupCurrNum(std::string_view myQuarid, std::string_view groupQuarid);
  // False when the group's `ext` has no such member.
  bool deleteGroupExtKey(std::string_view myQuarid, std::string_view groupQuarid,
                         const std::string& key);
  bool deleteGroup(std::string_view myQuarid, std::string_view groupQuarid);

  // A row without a creator gives false, but is handed out all the same.
  bool getGroup(std::string_view myQuarid, std::string_view groupQuarid, GroupPtr& out);
  // The highest version first. False when there is none.
  bool getGroupList(std::string_view myQuarid, GroupList& out);
  // Adds the number of groups under each chat type, in decimal, that `counts` has no entry for. An
  // empty `chatTypes` asks for all. True also when there are none.
  bool countGroupsByChatType(std::string_view myQuarid, const std::vector<std::string>& chatTypes,
                             std::map<std::string, int>& counts);

  // The stored form of `TGroup::admins`: every address followed by a comma.
  static std::string joinAdmins(const std::vector<std::string>& admins);
  // `row` comes from "select *" on GroupInfo.
  static GroupPtr groupFromRow(const sqlitedb::Row& row);
};

}  // namespace lvrx
