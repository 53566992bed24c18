#include "chat/ftsdb/tftshandle.h"

#include <sqlite3.h>

#include "chat/ftsdb/backlogflag.h"
#include "chat/ftsdb/qztoken.h"
#include "chat/ftsdb/tftsindexer.h"
#include "common/files.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

using sqlitedb::Row;
using sqlitedb::Sql;
using sqlitedb::Transaction;

constexpr int kVersion = 1;
constexpr int kBusyTimeoutMs = 1000;
// The kinds whose rows a file of version 0 may lack.
constexpr int32_t kUpgradedKinds = kFtsAnyKind & ~(kFtsTextMessage | kFtsCard);

constexpr char kCreateRelation[] =
    "CREATE VIRTUAL TABLE IF NOT EXISTS Relation USING fts5(masterId UNINDEXED, subId UNINDEXED,"
    " type UNINDEXED, cField, cFieldPinyin, rField, rFieldPinyin, sMasterId, field_ext1,"
    " field_ext2, field_ext3, objData UNINDEXED, tokenize = 'qztoken')";

// FTS5 finds a row by an UNINDEXED column only by reading all rows, so this leads to its rowid.
constexpr char kCreateKeys[] =
    "CREATE TABLE RelationKey(kind int, master text, sub text, id int,"
    " PRIMARY KEY(kind, master, sub, id)) WITHOUT ROWID;"
    "INSERT INTO RelationKey SELECT type, masterId, subId, rowid FROM Relation";

constexpr char kCreateDueRebuilds[] = "CREATE TABLE IF NOT EXISTS DueRebuild(mask int PRIMARY KEY)";

Sql noteDueRebuild(int32_t mask) { return {"insert or ignore into DueRebuild values (?)", mask}; }

}  // namespace

TFtsHandle::TFtsHandle(const std::string& address, const std::string& dataPath, TChatDb& chat)
    : address_(address), chat_(chat) {
  const std::string path = filePath(address, dataPath);
  if (!openDB(path)) {
    connection_.close();
    BacklogFlag(path).set(true);  // No commit of this run will be indexed.
    return;
  }
  indexer_ = std::make_unique<TFtsIndexer>(chat_, *this, path);
  connection_.setCorruptCallback([this, indexer = indexer_.get()](const std::string&) {
    LOG_INFO << "fts broken:" << address_ << " recover";
    indexer->scheduleRebuild(kFtsFullRebuild);
  });
  indexer_->start(dueRebuild());
}

TFtsHandle::~TFtsHandle() = default;

std::string TFtsHandle::filePath(const std::string& address, const std::string& dataPath) {
  return dataPath + "/fts_" + address + ".sqlite";
}

void TFtsHandle::drain() {
  if (indexer_) indexer_->drain();
}

bool TFtsHandle::openDB(const std::string& path) {
  const bool existed = fileExists(path);
  connection_.setDamagedFileDisposable();  // The index is built again from the chat database.
  connection_.setCorruptCallback(
      [this](const std::string&) { LOG_INFO << "fts broken:" << address_ << " broken"; });
  if (!connection_.open(path) || !registerQztoken(connection_.getHandle())) return false;
  sqlite3_busy_timeout(connection_.getHandle(), kBusyTimeoutMs);
  connection_.exec("PRAGMA wal_autocheckpoint=200");
  connection_.setSchemaBuilder([this] { createTables(); });

  checkFileBroken();
  // A first attempt that meets damage leaves an emptied file.
  if (!createTables() && !createTables()) return false;
  if (existed && !upgrade()) LOG_INFO << "update db version:" << kVersion << " failure";
  return true;
}

void TFtsHandle::checkFileBroken() {
  const std::scoped_lock lock(connection_);
  // FTS5 calls unreadable settings an ordinary error.
  if (connection_.isTableExist("Relation") &&
      forEachRow("select 1 from Relation limit 1", [](const Row&) {}) == SQLITE_ERROR) {
    connection_.noteDamage(SQLITE_CORRUPT);
  }
}

bool TFtsHandle::createTables() {
  Transaction transaction(connection_);
  const bool isNew = !connection_.isTableExist("Relation");
  return connection_.execSql(kCreateRelation) && connection_.execSql(kCreateDueRebuilds) &&
         (!isNew || (connection_.execSql("DROP TABLE IF EXISTS RelationKey") &&
                     connection_.execSql(noteDueRebuild(kFtsFullRebuild)))) &&
         (connection_.isTableExist("RelationKey") || connection_.execSql(kCreateKeys)) &&
         transaction.commit();
}

bool TFtsHandle::upgrade() {
  int version = 0;
  forEachRow("PRAGMA user_version", [&](const Row& row) { version = row.getInt(0); });
  if (version >= kVersion) return true;
  Transaction transaction(connection_);
  return connection_.execSql(noteDueRebuild(kUpgradedKinds)) &&
         connection_.execSql("PRAGMA user_version = " + std::to_string(kVersion)) &&
         transaction.commit();
}

bool TFtsHandle::clear() {
  Transaction transaction(connection_);
  return connection_.execSql("DROP TABLE IF EXISTS Relation") && createTables() &&
         transaction.commit();
}

int32_t TFtsHandle::dueRebuild() {
  int32_t mask = 0;
  forEachRow("select mask from DueRebuild", [&](const Row& row) { mask |= row.getInt(0); });
  return mask;
}

bool TFtsHandle::finishRebuild(int32_t mask) {
  return connection_.execSql({"delete from DueRebuild where mask & ~? = 0", mask});
}

int TFtsHandle::forEachRow(const Sql& query, const Visitor& visit) {
  return forEachRowWhile(query, [&](const Row& row) { return visit(row), true; });
}

int TFtsHandle::forEachRowWhile(const Sql& query, const VisitorWhile& visit) {
  sqlitedb::CSqliteDBStatement statement(connection_, query);
  int code = statement.step();
  for (; code == SQLITE_ROW; code = statement.step()) {
    if (!visit(statement)) return SQLITE_OK;
  }
  connection_.noteDamage(code);
  return code == SQLITE_DONE ? SQLITE_OK : code;
}

}  // namespace lvrx
