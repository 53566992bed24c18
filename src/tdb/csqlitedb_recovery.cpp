#include <sqlite3.h>

#include <utility>

#include "tdb/csqlitedb.h"

namespace sqlitedb {

void CSqliteDB::lock() {
  mutex_.lock();
  ++lockDepth_;
}

void CSqliteDB::unlock() {
  if (lockDepth_ == 1) recoverIfIdle();
  if (--lockDepth_ > 0 || !std::exchange(callbackDue_, false)) {
    mutex_.unlock();
    return;
  }
  const CorruptCallback callback = corruptCallback_;
  const std::string name = name_;
  mutex_.unlock();
  if (callback) callback(name);
}

void CSqliteDB::setSchemaBuilder(std::function<void()> builder) {
  const std::scoped_lock lock(*this);
  schemaBuilder_ = std::move(builder);
}

void CSqliteDB::setCorruptCallback(CorruptCallback callback) {
  const std::scoped_lock lock(*this);
  if (callback) corruptCallback_ = std::move(callback);
}

int CSqliteDB::probe() { return run("select count(*) from sqlite_master"); }

void CSqliteDB::noteDamage(int code) {
  if ((code == SQLITE_CORRUPT || code == SQLITE_NOTADB) && !recovering_) damaged_ = true;
}

bool CSqliteDB::recoverIfIdle() {
  // VACUUM runs neither inside a transaction nor beside another statement.
  if (!damaged_ || transactionDepth_ > 0 || borrowedStatements_ > 0) return false;
  damaged_ = false;
  recovering_ = true;
  dropIdleStatements();
  sqlite3_db_config(handle_, SQLITE_DBCONFIG_RESET_DATABASE, 1, nullptr);
  const bool emptied = run("VACUUM") == SQLITE_OK;
  sqlite3_db_config(handle_, SQLITE_DBCONFIG_RESET_DATABASE, 0, nullptr);
  if (emptied) {
    applyPragmas();
    if (schemaBuilder_) schemaBuilder_();
    callbackDue_ = true;
  }
  recovering_ = false;
  return emptied;
}

}  // namespace sqlitedb
