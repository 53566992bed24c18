/*
 * Collects what each transaction does to the indexed tables and hands it to the listener at
 * commit. The constructor looks up where the key columns are and installs three SQLite hooks with
 * this object as their context. The pre-update hook adds to changes_, the commit hook moves it
 * out, and the rollback hook drops it. SQLite holds the bare pointer, so the destructor takes the
 * hooks off again, under the same lock.
 */
#include "chat/ftsdb/changewatcher.h"

#include <sqlite3.h>

#include <utility>

#include "chat/ftsdb/sourcetables.h"

namespace lvrx {
namespace {

// The position counts from zero, as sqlite3_preupdate_old expects it; -1 when the table has no
// such column.
int columnPosition(TChatDb& chat, const SourceTable& table, const char* column) {
  return chat
      .queryValue<int>({"select cid from pragma_table_info(?) where name = ?", table.name, column})
      .value_or(-1);
}

// A column of the row that is about to be changed or deleted.
std::string formerText(sqlite3* connection, int position) {
  sqlite3_value* value = nullptr;
  if (sqlite3_preupdate_old(connection, position, &value) != SQLITE_OK) return {};
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  // The size is asked for after the text, because sqlite3_value_text may convert the value and so
  // change its length. The value belongs to SQLite, hence the copy; a NULL column gives an empty
  // string.
  return text ? std::string(text, sqlite3_value_bytes(value)) : "";
}

}  // namespace

void RowChanges::merge(RowChanges other) {
  for (auto& [table, ids] : other.rowIds) rowIds[table].merge(ids);
  formerKeys.merge(other.formerKeys);
}

ChangeWatcher::ChangeWatcher(TChatDb& chat, Listener listener)
    : chat_(chat), listener_(std::move(listener)) {
  // Held until the hooks are in place, so that no write falls between the count of earlier writes
  // and the watching.
  const auto guard = chat_.lock();
  for (const SourceTable& table : sourceTables()) {
    // The map's keys and source pointers refer into sourceTables(), which lives until the process
    // ends.
    tables_[table.name] = {&table, columnPosition(chat_, table, table.masterColumn),
                           columnPosition(chat_, table, table.subColumn)};
  }
  sqlite3* connection = chat_.getHandle();
  missedWrites_ = sqlite3_total_changes64(connection) > 0;
  // Unlike the update hook, this one also sees the rows that INSERT OR REPLACE displaces.
  sqlite3_preupdate_hook(connection, onPreUpdate, this);
  sqlite3_commit_hook(connection, onCommit, this);
  sqlite3_rollback_hook(connection, onRollback, this);
}

ChangeWatcher::~ChangeWatcher() {
  const auto guard = chat_.lock();
  sqlite3* connection = chat_.getHandle();
  sqlite3_preupdate_hook(connection, nullptr, nullptr);
  sqlite3_commit_hook(connection, nullptr, nullptr);
  sqlite3_rollback_hook(connection, nullptr, nullptr);
}

void ChangeWatcher::onPreUpdate(void* self, sqlite3* connection, int operation,
                                const char* /*schema*/, const char* table, long long oldRowId,
                                long long newRowId) {
  auto& watcher = *static_cast<ChangeWatcher*>(self);
  const auto watched = watcher.tables_.find(table);
  if (watched == watcher.tables_.end()) return;
  const auto& [source, masterPosition, subPosition] = watched->second;

  std::set<int64_t>& rowIds = watcher.changes_.rowIds[source];
  // An update may change the row id: one that moves row 5 to 9 notes both, while an insert notes
  // only the new id and a delete only the old one.
  if (operation != SQLITE_DELETE) rowIds.insert(newRowId);
  if (operation == SQLITE_INSERT) return;
  // A deleted row is read again too: its statement may yet fail and be undone, with no hook told.
  rowIds.insert(oldRowId);
  watcher.changes_.formerKeys.insert(
      {source->kinds, formerText(connection, masterPosition), formerText(connection, subPosition)});
}

int ChangeWatcher::onCommit(void* self) {
  auto& watcher = *static_cast<ChangeWatcher*>(self);
  // changes_ is emptied before the listener runs, so the next transaction starts with nothing
  // noted. A result other than zero would make SQLite turn the commit into a rollback.
  if (!watcher.changes_.empty()) watcher.listener_(std::exchange(watcher.changes_, {}));
  return SQLITE_OK;
}

void ChangeWatcher::onRollback(void* self) { static_cast<ChangeWatcher*>(self)->changes_ = {}; }

}  // namespace lvrx
