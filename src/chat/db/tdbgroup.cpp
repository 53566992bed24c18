#include "chat/db/tdbgroup.h"

#include "chat/model/member.h"
#include "chat/model/tgroup.h"
#include "common/text.h"
#include "tdb/columns.h"

namespace lvrx {
namespace {

using sqlitedb::field;
using sqlitedb::Row;
using sqlitedb::Sql;

constexpr std::string_view kTable = "GroupInfo";

sqlitedb::ColumnValue adminsValue(const TGroup& group) {
  return GroupTable::joinAdmins(group.admins);
}

void readAdmins(TGroup& group, const Row& row, int column) {
  group.admins = splitString(row.getText(column), ',');
}

constexpr sqlitedb::Column<TGroup> kColumns[] = {
    field<&TGroup::groupQuarid>("groupQuarid"),
    field<&TGroup::groupName>("groupName"),
    field<&TGroup::groupNamePinyin>("groupNamePinyin"),
    field<&TGroup::avatar>("avatar"),
    field<&TGroup::myQuarid>("myQuarid"),
    field<&TGroup::maxNum>("maxNum"),
    field<&TGroup::currNum>("currNum"),
    field<&TGroup::version>("version"),
    field<&TGroup::creatorQuarid>("creatorQuarid"),
    field<&TGroup::creatorCard>("creatorCard"),
    field<&TGroup::groupCard>("groupCard"),
    field<&TGroup::agentPubKey>("agentPubKey"),
    field<&TGroup::sharedKey>("sharedKey"),
    {"admins", adminsValue, readAdmins},
    field<&TGroup::createTime>("createTime"),
    field<&TGroup::ext>("ext"),
    field<&TGroup::groupType>("groupType"),
    field<&TGroup::interactType>("interactType"),
    field<&TGroup::memberTimestamp>("memberTimestamp"),
    field<&TGroup::config>("config"),
    field<&TGroup::chatType>("chatType"),
    field<&TGroup::remarkName>("remarkName"),
    field<&TGroup::remarkNamePinYin>("remarkNamePinYin"),
    field<&TGroup::stickMsgId>("stickMsgId"),
};

Sql whereGroup(std::string_view groupQuarid) { return {"where groupQuarid = ?", groupQuarid}; }

}  // namespace

std::string GroupTable::joinAdmins(const std::vector<std::string>& admins) {
  return admins.empty() ? "" : joinStrings(admins, ",") + ',';
}

GroupPtr GroupTable::groupFromRow(const Row& row) {
  GroupPtr group = sqlitedb::rowReader(kColumns)(row);
  // Rows older than the column read as 0, which is no group's chat type.
  if (group->chatType == ChatType::Single) group->chatType = ChatType::Group;
  return group;
}

bool GroupTable::saveGroupList(const GroupList& groups) {
  return writeByAccount(groups, &TGroup::myQuarid, [](TChatDb& db, const TGroup& group) {
    return db.insertOrReplace(kTable, toColumns(kColumns, group)) > 0;
  });
}

bool GroupTable::addGroupIfAbsent(const TGroup& group) {
  return chatDb(group.myQuarid)
      .execSql(sqlitedb::buildInsertSql(kTable, toColumns(kColumns, group)) +
               "on conflict do nothing");
}

bool GroupTable::updateGroup(std::string_view myQuarid, std::string_view groupQuarid,
                             const std::map<std::string, std::string>& values) {
  const sqlitedb::ColumnMap columns = sqlitedb::pickColumns(
      values,
      {"groupQuarid", "groupName", "groupNamePinyin", "avatar", "myQuarid", "creatorQuarid",
       "creatorCard", "groupCard", "agentPubKey", "sharedKey", "admins", "ext", "config",
       "remarkName", "remarkNamePinYin", "stickMsgId"},
      {"maxNum", "currNum", "version", "createTime", "groupType", "interactType", "memberTimestamp",
       "chatType"});
  return !groupQuarid.empty() &&
         chatDb(myQuarid).update(kTable, columns, whereGroup(groupQuarid)) >= 0;
}

bool GroupTable::changeGroupCurrNum(std::string_view myQuarid, std::string_view groupQuarid,
                                    int delta, int minimum) {
  const Sql count("ifnull(currNum, 0) + ?", delta);
  Sql update = "update GroupInfo set currNum =" + count + whereGroup(groupQuarid);
  if (delta < 0) update += "and" + count + Sql(">= ?", minimum);
  return chatDb(myQuarid).execSql(update);
}

bool GroupTable::recountGroupCurrNum(std::string_view myQuarid, std::string_view groupQuarid) {
  const Sql count("(select count(*) from GroupMember where groupQuarid = ? and status = ?)",
                  groupQuarid, MemberStatus::Active);
  return chatDb(myQuarid).execSql("update GroupInfo set currNum =" + count +
                                  whereGroup(groupQuarid));
}

bool GroupTable::deleteGroupExtKey(std::string_view myQuarid, std::string_view groupQuarid,
                                   const std::string& key) {
  return chatDb(myQuarid).removeExtKey(kTable, whereGroup(groupQuarid), key);
}

bool GroupTable::deleteGroup(std::string_view myQuarid, std::string_view groupQuarid) {
  return !groupQuarid.empty() &&
         chatDb(myQuarid).execSql("delete from GroupInfo" + whereGroup(groupQuarid));
}

bool GroupTable::getGroup(std::string_view myQuarid, std::string_view groupQuarid, GroupPtr& out) {
  const Sql query = "select * from GroupInfo" + whereGroup(groupQuarid);
  return chatDb(myQuarid).queryOne(query, groupFromRow, out) && !out->creatorQuarid.empty();
}

bool GroupTable::getGroupList(std::string_view myQuarid, GroupList& out) {
  const Sql query("select * from GroupInfo where myQuarid = ? order by version desc", myQuarid);
  return chatDb(myQuarid).queryList(query, groupFromRow, out);
}

bool GroupTable::countGroupsByChatType(std::string_view myQuarid,
                                       const std::vector<std::string>& chatTypes,
                                       std::map<std::string, int>& counts) {
  Sql query = "select chatType, count(chatType) from GroupInfo";
  if (!chatTypes.empty()) query += "where chatType in" + Sql::list(chatTypes);
  return chatDb(myQuarid).forEachRow(query + "group by chatType", [&](const Row& row) {
    counts.emplace(row.getText(0), row.getInt(1));
  });
}

}  // namespace lvrx
