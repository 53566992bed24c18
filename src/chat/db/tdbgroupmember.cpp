#include "chat/db/tdbgroupmember.h"

#include "chat/model/member.h"
#include "tdb/columns.h"

namespace lvrx {
namespace {

using sqlitedb::field;
using sqlitedb::rowReader;
using sqlitedb::Sql;

constexpr std::string_view kTable = "GroupMember";

constexpr sqlitedb::Column<Member> kColumns[] = {
    field<&Member::groupQuarid>("groupQuarid"),
    field<&Member::memberQuarid>("memberQuarid"),
    field<&Member::cardContent>("cardContent"),
    field<&Member::amIadmin>("amIadmin"),
    field<&Member::searchAbleContent>("searchAbleContent"),
    field<&Member::ext>("ext"),
    field<&Member::status>("status"),
    field<&Member::memberName>("memberName"),
    field<&Member::memberNamePinYin>("memberNamePinYin"),
    field<&Member::remarkName>("remarkName"),
    field<&Member::remarkNamePinYin>("remarkNamePinYin"),
    field<&Member::timestamp>("timestamp"),
};

Sql whereGroup(std::string_view groupQuarid) { return {"where groupQuarid = ?", groupQuarid}; }

Sql whereMember(std::string_view groupQuarid, std::string_view memberQuarid) {
  return whereGroup(groupQuarid) + Sql("and memberQuarid = ?", memberQuarid);
}

Sql whereStatus(std::string_view groupQuarid, bool invited) {
  return whereGroup(groupQuarid) +
         Sql("and status = ?", invited ? MemberStatus::Invited : MemberStatus::Active);
}

bool queryMembers(TChatDb& db, const Sql& condition, MemberList& out) {
  return db.queryList("select * from GroupMember" + condition, rowReader(kColumns), out);
}

}  // namespace

bool GroupMemberTable::saveGroupMemberList(std::string_view myQuarid, const MemberList& members) {
  TChatDb& db = chatDb(myQuarid);
  return !members.empty() && db.writeEach(members, [&](const MemberPtr& member) {
    if (!member || member->groupQuarid.empty() || member->memberQuarid.empty()) return true;
    const Sql stored = whereMember(member->groupQuarid, member->memberQuarid);
    db.queryInto("select ext from GroupMember" + stored, member->ext);
    return db.insertOrReplace(kTable, toColumns(kColumns, *member)) > 0;
  });
}

bool GroupMemberTable::updateGroupMember(std::string_view myQuarid, std::string_view groupQuarid,
                                         const std::map<std::string, std::string>& values) {
  const sqlitedb::ColumnMap columns = sqlitedb::pickColumns(
      values,
      {"groupQuarid", "memberQuarid", "cardContent", "searchAbleContent", "ext", "status",
       "memberName", "memberNamePinYin", "remarkName", "remarkNamePinYin"},
      {"amIadmin", "timestamp"});
  const auto member = values.find("memberQuarid");
  const Sql condition = whereMember(groupQuarid, member == values.end() ? "" : member->second);
  return !groupQuarid.empty() && chatDb(myQuarid).update(kTable, columns, condition) >= 0;
}

bool GroupMemberTable::updateGroupMemberExt(std::string_view myQuarid, std::string_view groupQuarid,
                                            std::string_view memberQuarid, const std::string& key,
                                            const std::string& value) {
  const Sql condition = whereMember(groupQuarid, memberQuarid);
  return chatDb(myQuarid).updateExtColumn(kTable, condition, key, value);
}

bool GroupMemberTable::deleteGroupMemberExtKey(std::string_view myQuarid,
                                               std::string_view groupQuarid,
                                               std::string_view memberQuarid,
                                               const std::string& key) {
  return chatDb(myQuarid).removeExtKey(kTable, whereMember(groupQuarid, memberQuarid), key);
}

bool GroupMemberTable::deleteGroupMember(std::string_view myQuarid, std::string_view groupQuarid,
                                         std::string_view memberQuarid) {
  if (groupQuarid.empty() || memberQuarid.empty()) return false;
  const Sql condition = whereMember(groupQuarid, memberQuarid);
  return chatDb(myQuarid).execSql("delete from GroupMember" + condition);
}

bool GroupMemberTable::deleteGroupMembers(std::string_view myQuarid, std::string_view groupQuarid) {
  return !groupQuarid.empty() &&
         chatDb(myQuarid).execSql("delete from GroupMember" + whereGroup(groupQuarid));
}

bool GroupMemberTable::getGroupMember(std::string_view myQuarid, std::string_view groupQuarid,
                                      std::string_view memberQuarid, MemberPtr& out) {
  const Sql query = "select * from GroupMember" + whereMember(groupQuarid, memberQuarid);
  return chatDb(myQuarid).queryOne(query, rowReader(kColumns), out);
}

bool GroupMemberTable::getGroupMembers(std::string_view myQuarid, std::string_view groupQuarid,
                                       MemberList& out) {
  return queryMembers(chatDb(myQuarid), whereGroup(groupQuarid), out);
}

bool GroupMemberTable::getGroupMembersByStatus(std::string_view myQuarid,
                                               std::string_view groupQuarid, bool invited,
                                               MemberList& out) {
  return queryMembers(chatDb(myQuarid), whereStatus(groupQuarid, invited), out);
}

int GroupMemberTable::countGroupMembersByStatus(std::string_view myQuarid,
                                                std::string_view groupQuarid, bool invited) {
  return chatDb(myQuarid).getRecordCount(kTable, whereStatus(groupQuarid, invited));
}

void GroupMemberTable::getGroupAdmins(std::string_view myQuarid, std::string_view groupQuarid,
                                      MemberList& out) {
  const Sql active = whereStatus(groupQuarid, /*invited=*/false);
  queryMembers(chatDb(myQuarid), active + "and amIadmin > 0", out);
}

}  // namespace lvrx
