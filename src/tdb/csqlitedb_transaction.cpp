#include <sqlite3.h>

#include "tdb/csqlitedb.h"

namespace sqlitedb {

void CSqliteDB::begin() {
  if (transactionDepth_ == 0) transactionDoomed_ = !execSql("BEGIN TRANSACTION");
  ++transactionDepth_;
}

// After a full disk or an I/O error SQLite may roll back by itself. The group's later statements
// would then each be committed alone.
bool CSqliteDB::isTransactionLost() {
  return transactionDepth_ > 0 &&
         (transactionDoomed_ || damaged_ || sqlite3_get_autocommit(handle_));
}

bool CSqliteDB::end(bool commit) {
  if (!commit || isTransactionLost()) transactionDoomed_ = true;
  if (transactionDepth_ == 1) {
    if (!transactionDoomed_) transactionDoomed_ = !execSql("COMMIT TRANSACTION");
    if (handle_ && !sqlite3_get_autocommit(handle_)) run("ROLLBACK TRANSACTION");
  }
  --transactionDepth_;
  const bool committed = !transactionDoomed_;
  recoverIfIdle();
  return committed;
}

Transaction::Transaction(CSqliteDB& db) : db_(db), lock_(db) { db_.begin(); }

Transaction::~Transaction() {
  if (!ended_) db_.end(false);
}

bool Transaction::commit() {
  ended_ = true;
  return db_.end(true);
}

}  // namespace sqlitedb
