#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "tdb/csqlitedbstatement.h"
#include "tdb/sql.h"

struct sqlite3;

namespace sqlitedb {

// The start of every log line about a database.
inline constexpr std::string_view kLogPrefix = "[DATABASE] >> ";

// What SQLite may keep beside a database file: its name and one of these.
inline constexpr std::string_view kCompanionSuffixes[] = {"-wal", "-shm", "-journal"};

// One connection to one plain SQLite file, shared by all threads. Every operation takes the
// connection's recursive lock; on a closed connection it fails. Nothing throws.
//
// A file that `open` or `execSql` finds damaged is emptied in place, so the handle and the hooks on
// it stay valid. A lone statement then runs once more. A transaction is lost as a whole, and the
// file is emptied when it has ended. Damage that a query meets only fails that query.
//
// Before it is emptied, the damaged file and its companions that are regular files are copied
// beside it, to the file's name followed by ".damaged-", the time in microseconds
// (common/setaside.h) and the companion's suffix, so SQLite opens the copy with its journal. The
// log tells where the copy lies. When the copy cannot be made, the file stays as it is.
//
// `open` looks at the files before SQLite does. A symbolic link, a directory or anything else but
// a regular file in the place of the file or of a companion, and a write-ahead log beside an empty
// file, are set aside and a new file is made. A regular file that is not empty goes under such a
// name with those of its companions that are regular files, all or none of them, also across a
// kill. Anything else goes alone (beside an empty file, SQLite would delete a log that was kept),
// to its own name followed by ".damaged-" and the time, which no copy takes for a companion, and a
// link is removed, what it leads to left as it is: a copy opens without leading elsewhere. A
// write-ahead log that SQLite would cut short is copied aside with the file before it is opened.
// Either counts as a recovery for the callback. When that cannot be done, every step is undone
// and `open` fails. No file is ever opened through a link, though the folders on its path may be
// links.
class CSqliteDB {
 public:
  using CorruptCallback = std::function<void(const std::string& name)>;

  CSqliteDB() = default;
  CSqliteDB(const std::string& path, const std::string& name) { open(path, name); }
  ~CSqliteDB() { close(); }

  // Opens or creates the file; true at once when already open. A non-empty `name` is kept for the
  // corruption callback.
  bool open(const std::string& path, const std::string& name = {});
  // No statement or transaction may be alive.
  bool close();
  bool isOpen() { return getHandle() != nullptr; }
  sqlite3* getHandle();

  // For `std::scoped_lock`: makes several operations one step.
  void lock();
  void unlock();

  // Runs under the lock on a file that was just emptied, to give it its tables back.
  void setSchemaBuilder(std::function<void()> builder);
  // Runs once after each recovery, when the recovering thread has released the lock. An empty
  // callback keeps the earlier one.
  void setCorruptCallback(CorruptCallback callback);
  // For a file whose content can be made again from elsewhere: a damaged one is emptied without
  // a copy.
  void setDamagedFileDisposable();

  // Runs `sql` and gives SQLite's result code, without recovery. A text without values may hold
  // several statements.
  int exec(const Sql& sql);
  // `exec` with recovery.
  int execWithRecovery(const Sql& sql);
  bool execSql(const Sql& sql) { return execWithRecovery(sql) == 0; }
  // Has the file emptied, as soon as nothing is running, if a query's result `code` tells of
  // damage. Hold the lock.
  void noteDamage(int code);
  // Null when `sql` is empty or cannot be prepared.
  CQIPtr execQuerySql(const Sql& sql);

  // Of the connection's last statement: hold the lock from that statement on.
  int changes();
  int64_t lastInsertRowId();

  bool isValidSql(const std::string& sql);
  // A line "type|name|tbl_name|sql" for each object of the schema, sorted.
  std::string dumpSchema();
  // Names are compared without regard to ASCII case.
  bool isObjectExist(std::string_view name, std::string_view type);
  bool isIndexExist(std::string_view name) { return isObjectExist(name, "index"); }
  bool isTableExist(std::string_view name) { return isObjectExist(name, "table"); }
  bool isViewExist(std::string_view name) { return isObjectExist(name, "view"); }
  bool isColumnExist(std::string_view table, std::string_view column);
  // False when the tables cannot be listed. Sets `anyTable` only when there is one.
  bool listTables(bool& anyTable);

  // Gives each of the named columns of `table` that has a declared type of numeric affinity the
  // type "text", so that a stored "007" stays a text from now on. Rows, column order and indexes
  // stay as they are. Run it in a transaction, which a false result should roll back. A CREATE
  // text that it cannot read with certainty is logged and left alone: true also then, and when
  // there was nothing to change or no such table.
  bool declareAsText(const std::string& table, std::initializer_list<std::string_view> columns);

  bool attachDatabase(std::string_view path, std::string_view alias);
  bool detachDatabase(std::string_view alias);

 private:
  friend class CSqliteDBStatement;
  friend class Transaction;

  // A prepared statement for `text`, from the cache when one is idle. Null on failure.
  sqlite3_stmt* borrowStatement(const std::string& text, int& code);
  void returnStatement(std::string text, sqlite3_stmt* statement);
  void dropIdleStatements();

  // A transaction inside another one joins it. `end` is true when the work was, or still can be,
  // committed.
  void begin();
  bool end(bool commit);
  bool isTransactionLost();

  int probe();
  // Sets the files of a closed database right for opening, as the class comment says. False when
  // they must not be opened.
  bool prepareFiles(const std::string& path);
  // Empties the file if damage was noted and nothing is running. True when it did.
  bool recoverIfIdle();
  // Copies the damaged file aside, unless it is disposable. False when that failed.
  bool keepDamagedFile();

  int run(const Sql& sql);
  void applyPragmas();
  // A value of kLargeWork bytes or more was bound or read: its pages fill the connection's cache.
  void noteLargeValue(size_t bytes);
  // Drops the cache's unused pages once the connection is let go of after such a value, rather
  // than keeping what the huge row displaced: a mebibyte or two per connection.
  void dropCacheAfterLargeValue();
  std::string errorMessage();

  std::recursive_mutex mutex_;
  sqlite3* handle_ = nullptr;
  std::string name_;
  std::function<void()> schemaBuilder_;
  CorruptCallback corruptCallback_;
  std::unordered_multimap<std::string, sqlite3_stmt*> idleStatements_;
  int borrowedStatements_ = 0;
  int lockDepth_ = 0;
  int transactionDepth_ = 0;
  bool transactionDoomed_ = false;
  bool damaged_ = false;  // Damage was met and the file is not emptied yet.
  bool recovering_ = false;
  bool callbackDue_ = false;
  bool keepDamagedCopy_ = true;
  bool largeValueSeen_ = false;
};

// Holds the connection's lock from BEGIN to COMMIT, and rolls back unless committed. Once BEGIN has
// failed or SQLite has given the transaction up, every further write in it fails.
class [[nodiscard]] Transaction {
 public:
  explicit Transaction(CSqliteDB& db);
  ~Transaction();

  // False, with nothing written, when the transaction was lost or COMMIT failed. Call it once.
  bool commit();

 private:
  CSqliteDB& db_;
  std::scoped_lock<CSqliteDB> lock_;
  bool ended_ = false;
};

}  // namespace sqlitedb
