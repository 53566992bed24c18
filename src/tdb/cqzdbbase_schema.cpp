#include <sqlite3.h>

#include "tdb/cqzdbbase.h"

namespace sqlitedb {
namespace {

constexpr std::string_view kReadVersion = "PRAGMA user_version";
constexpr std::string_view kCountTables = "select count(*) from sqlite_master where type = 'table'";

}  // namespace

bool CQZDBBase::openDb(const std::string& path, const std::string& name, int version) {
  const auto guard = lock();
  closeDb();
  schemaRebuilt_ = false;
  connection_.setSchemaBuilder([this, version] { schemaRebuilt_ = rebuildSchema(version); });
  if (!connection_.open(path, name)) return false;
  // An upgrade that meets damage fails, and the recovery then builds the current schema.
  if ((setVersion(version) && createMissingTables()) || schemaRebuilt_) return true;
  closeDb();
  return false;
}

bool CQZDBBase::onUpgrade(int /*oldVersion*/, int /*newVersion*/) { return true; }

bool CQZDBBase::execSchemaSql(const Sql& sql) {
  const int code = connection_.execWithRecovery(sql);
  return code == SQLITE_OK || code == SQLITE_ERROR || code == SQLITE_CONSTRAINT;
}

int CQZDBBase::getVersion() { return queryValue<int>(kReadVersion).value_or(0); }

bool CQZDBBase::writeVersion(int version) {
  return execSql("PRAGMA user_version = " + std::to_string(version));
}

bool CQZDBBase::setVersion(int version) {
  // A version that cannot be read must not pass for a new file's, which would skip the upgrade.
  const std::optional<int> stored = queryValue<int>(kReadVersion);
  if (!stored) return false;
  if (*stored == version) return true;
  Transaction transaction = beginTransaction();
  // A new file has version 0 too, but nothing to upgrade: its tables are made as they are now.
  const bool isNew = *stored == 0 && queryValue<int>(kCountTables).value_or(-1) == 0;
  return (isNew || onUpgrade(*stored, version)) && writeVersion(version) && transaction.commit();
}

bool CQZDBBase::createMissingTables() {
  Transaction transaction = beginTransaction();
  return createTable() && transaction.commit();
}

bool CQZDBBase::rebuildSchema(int version) {
  Transaction transaction = beginTransaction();
  return createTable() && writeVersion(version) && transaction.commit();
}

}  // namespace sqlitedb
