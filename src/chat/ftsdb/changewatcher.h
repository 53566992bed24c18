#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "chat/db/tchatdb.h"
#include "chat/ftsdb/relationrow.h"

namespace lvrx {

struct SourceTable;

// What some commits did to the indexed tables: the rows to read again, and the keys that these
// rows had before. A key that no row read has any more is gone. So noting too much does no harm.
struct RowChanges {
  bool empty() const { return rowIds.empty() && formerKeys.empty(); }
  void merge(RowChanges other);

  std::map<const SourceTable*, std::set<int64_t>> rowIds;
  std::set<TFtsHookDeleteOperation> formerKeys;
};

// Sees every write to a chat database through SQLite's hooks, of which a connection has one set.
class ChangeWatcher {
 public:
  // Runs on the writing thread inside its COMMIT, so it must not use the database.
  using Listener = std::function<void(RowChanges)>;

  ChangeWatcher(TChatDb& chat, Listener listener);
  ChangeWatcher(const ChangeWatcher&) = delete;
  ChangeWatcher& operator=(const ChangeWatcher&) = delete;
  ~ChangeWatcher();

  // Whether the connection had written rows before the watching began.
  bool missedWrites() const { return missedWrites_; }

 private:
  struct WatchedTable {
    const SourceTable* source;
    int masterPosition;
    int subPosition;
  };

  static void onPreUpdate(void* self, sqlite3* connection, int operation, const char* schema,
                          const char* table, long long oldRowId, long long newRowId);
  static int onCommit(void* self);
  static void onRollback(void* self);

  TChatDb& chat_;
  const Listener listener_;
  std::map<std::string_view, WatchedTable> tables_;
  bool missedWrites_ = false;
  RowChanges changes_;  // Of the open transaction; under the chat database's lock.
};

}  // namespace lvrx
