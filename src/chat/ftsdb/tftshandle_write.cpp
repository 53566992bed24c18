#include <sqlite3.h>

#include "chat/ftsdb/tftshandle.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

using sqlitedb::Row;
using sqlitedb::Sql;
using sqlitedb::Transaction;

// The kinds are listed, since a test of bits could not use the primary key.
Sql whereKind(int32_t mask) {
  std::vector<int32_t> kinds;
  for (int32_t kind = 1; kind <= kFtsAnyKind; kind <<= 1) {
    if (mask & kind) kinds.push_back(kind);
  }
  return "where kind in" + Sql::list(kinds);
}

Sql whereKey(const TFtsHookDeleteOperation& key) {
  Sql condition = whereKind(key.mask) + Sql("and master = ?", key.masterId);
  if (key.subId) condition += {"and sub = ?", *key.subId};
  return condition;
}

}  // namespace

bool TFtsHandle::write(const std::vector<TFtsHookDeleteOperation>& deletes,
                       const std::vector<TFtsRelationRow>& rows) {
  if (deletes.empty() && rows.empty()) return true;
  std::vector<Sql> keys;
  for (const TFtsHookDeleteOperation& key : deletes) keys.push_back(whereKey(key));
  for (const TFtsRelationRow& row : rows) keys.push_back(whereKey(row.olderCopies()));

  Transaction transaction(connection_);
  const bool written = removeRows(keys) &&
                       std::ranges::all_of(rows, [&](const auto& row) { return insertRow(row); }) &&
                       transaction.commit();
  if (!written) LOG_INFO << "fts insert:" << address_ << " failure";
  return written;
}

bool TFtsHandle::deleteRelation(const std::vector<TFtsTableRelation>& relations) {
  std::vector<TFtsHookDeleteOperation> deletes;
  for (const TFtsTableRelation& relation : relations) {
    deletes.push_back({relation.type, relation.masterId, relation.subId});
    if (relation.type & (kFtsSession | kFtsGroup)) deletes.back().subId.reset();
  }
  return executeDeletes(deletes);
}

bool TFtsHandle::deleteRelationsByType(int32_t mask) {
  if (mask <= 0 || mask > kFtsAnyKind) return false;
  Transaction transaction(connection_);
  return removeRows({whereKind(mask)}) && transaction.commit();
}

// FTS5 writes out a segment whenever a rowid is lower than the one before, or a statement may
// change several rows. So rows go one by one, in ascending order, and before any is inserted.
bool TFtsHandle::removeRows(const std::vector<Sql>& keyConditions) {
  std::map<int64_t, Sql> keyByRowId;
  for (const Sql& condition : keyConditions) {
    const auto note = [&](const Row& row) {
      keyByRowId[row.getInt64(3)] = {
          "delete from RelationKey where kind = ? and master = ? and sub = ? and id = ?",
          row.getInt(0), row.getBlob(1), row.getBlob(2), row.getInt64(3)};
    };
    if (forEachRow("select * from RelationKey" + condition, note) != SQLITE_OK) return false;
  }
  return std::ranges::all_of(keyByRowId, [&](const auto& entry) {
    const auto& [rowId, deleteKey] = entry;
    return connection_.execSql({"delete from Relation where rowid = ?", rowId}) &&
           connection_.execSql(deleteKey);
  });
}

bool TFtsHandle::insertRow(const TFtsRelationRow& row) {
  return connection_.execSql(
             {"insert into Relation(masterId,subId,type,cField,cFieldPinyin,rField,rFieldPinyin,"
              "sMasterId,field_ext1,field_ext2,field_ext3,objData) VALUES "
              "(?,?,?,?,?,?,?,?,?,?,?,?)",
              row.masterId, row.subId, row.type, row.cField, row.cFieldPinyin, row.rField,
              row.rFieldPinyin, row.sMasterId, row.field_ext1, row.field_ext2, row.field_ext3,
              row.objData}) &&
         connection_.execSql({"insert into RelationKey values (?,?,?,?)", row.type, row.masterId,
                              row.subId, connection_.lastInsertRowId()});
}

}  // namespace lvrx
