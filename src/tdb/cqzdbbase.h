#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tdb/csqlitedb.h"

namespace sqlitedb {

using TableRows = std::vector<std::map<std::string, std::string>>;

// Base of a database with tables: owns the connection, keeps the schema's version and gives table
// code its tools. Any thread may call anything. While no file is open every operation fails.
//
// A `condition` is the tail of a statement, possibly empty: {"where cardId = ?", id}.
class CQZDBBase {
 public:
  virtual ~CQZDBBase() = default;

  // Null while no file is open. Hold `lock()` while running statements on it.
  sqlite3* getHandle() { return connection_.getHandle(); }
  void setCorruptCallback(CSqliteDB::CorruptCallback callback);

  // Makes several operations one step for other threads.
  [[nodiscard]] std::unique_lock<CSqliteDB> lock() { return std::unique_lock(connection_); }
  Transaction beginTransaction() { return Transaction(connection_); }

  // Runs `write(item)` for all items in one transaction. An item that gives false does not stop the
  // others from being written; it makes the result false, as a failed commit does.
  bool writeEach(auto&& items, auto write) {
    Transaction transaction = beginTransaction();
    bool allWritten = true;
    for (auto&& item : items) allWritten &= static_cast<bool>(write(item));
    return transaction.commit() && allWritten;
  }

  // Writing.
  bool execSql(const Sql& sql) { return connection_.execSql(sql); }
  // The number of rows changed; 0 on failure.
  int insert(std::string_view table, const ColumnMap& columns);
  // The same, moving the values into the statement: a text may be tens of megabytes.
  int insert(std::string_view table, ColumnMap&& columns);
  int replace(std::string_view table, const ColumnMap& columns);
  int insertOrReplace(std::string_view table, const ColumnMap& columns);
  int deleteRows(std::string_view table, const Sql& condition);
  // The number of rows changed; -1 on failure, which includes an empty map.
  int update(std::string_view table, const ColumnMap& columns, const Sql& condition);

  // Reading. Readers and visitors run under the lock and may run further statements.
  CQIPtr execQuerySql(const Sql& query) { return connection_.execQuerySql(query); }
  // True when the query ran to its end, with or without rows.
  bool forEachRow(const Sql& query, const std::function<void(const Row&)>& visit);
  // The same, but stops without failing as soon as `visit` gives false.
  bool forEachRowWhile(const Sql& query, const std::function<bool(const Row&)>& visit);

  // Sets `out` to `read(first row)`. False, with `out` untouched, for no row or a failure.
  bool queryOne(const Sql& query, auto read, auto& out) {
    CSqliteDBStatement statement(connection_, query);
    if (statement.step() != CSqliteDBStatement::kRow) return false;
    out = read(statement);
    return true;
  }

  // Appends `read(row)` for each row, leaving out null pointers. False, with `out` untouched, when
  // there is nothing to append or the query fails.
  template <typename List>
  bool queryList(const Sql& query, auto read, List& out) {
    List items;
    const bool ran = forEachRow(query, [&](const Row& row) {
      auto item = read(row);
      if constexpr (requires { item.get(); }) {
        if (!item) return;
      }
      items.push_back(std::move(item));
    });
    if (ran) std::ranges::move(items, std::back_inserter(out));
    return ran && !items.empty();
  }

  // The first column of the first row; none for no row or a failure.
  template <typename T>
  std::optional<T> queryValue(const Sql& query) {
    std::optional<T> value;
    queryOne(
        query, [](const Row& row) { return row.get<T>(0); }, value);
    return value;
  }

  // Sets `outs` to the columns of the first row. False, with them untouched, as for `queryOne`.
  template <typename... T>
  bool queryInto(const Sql& query, T&... outs) {
    CSqliteDBStatement statement(connection_, query);
    if (statement.step() != CSqliteDBStatement::kRow) return false;
    int column = 0;
    ((outs = statement.get<T>(column++)), ...);
    return true;
  }

  bool hasRows(const Sql& query) { return queryValue<int>(query).has_value(); }
  // Every value as text; empty on failure.
  TableRows getTable(const Sql& query);
  // These three give 0 on failure. `rest` starts with "from".
  int getSqlCount(const Sql& rest);
  int getRecordCount(std::string_view table, const Sql& condition);
  int getMaxValue(std::string_view table, std::string_view column, const Sql& condition);

  // Edits of the JSON object in the column `ext`, each one step under the lock. All matching rows
  // get the edit of the first one's object; no matching row is no failure. A stored text that is no
  // object counts as an empty one.
  //
  // Adds or replaces the members of `json`. An empty column takes `json` as it is.
  bool mergeExt(std::string_view table, const Sql& condition, const std::string& json);
  // False when there is no such member.
  bool removeExtKey(std::string_view table, const Sql& condition, const std::string& key);
  // Sets the member `key` to the JSON string `value`.
  bool updateExtColumn(std::string_view table, const Sql& condition, const std::string& key,
                       const std::string& value);

  int getVersion();

 protected:
  // Closes any earlier file, opens this one, upgrades it to `version` and creates what it lacks.
  // On failure no file is open.
  bool openDb(const std::string& path, const std::string& name, int version);
  void closeDb() { connection_.close(); }

  // Creates the tables and indexes that are missing, inside a transaction: at every opening, after
  // the upgrade, and again when a damaged file was emptied.
  virtual bool createTable() = 0;
  // Runs when the stored version is another, in the transaction that stores the new one; not for a
  // new file, which has no table yet. False rolls both back and fails the opening.
  virtual bool onUpgrade(int oldVersion, int newVersion);

  // For `createTable` and `onUpgrade`. A statement that does not fit the file ("duplicate column",
  // "no such table") is only logged; false means that the file is busy, full or unreadable.
  bool execSchemaSql(const Sql& sql);
  // For `createTable`: as `CSqliteDB::declareAsText`.
  bool declareAsText(const std::string& table, std::initializer_list<std::string_view> columns) {
    return connection_.declareAsText(table, columns);
  }

 private:
  bool setVersion(int version);
  bool writeVersion(int version);
  bool createMissingTables();
  bool rebuildSchema(int version);
  int changedRows(const Sql& sql, int onFailure);
  std::optional<std::string> readExt(std::string_view table, const Sql& condition);
  bool writeExt(std::string_view table, const Sql& condition, const std::string& ext);

  CSqliteDB connection_;
  bool schemaRebuilt_ = false;
};

Sql buildInsertSql(std::string_view table, const ColumnMap& columns);
Sql buildReplaceSql(std::string_view table, const ColumnMap& columns);
Sql buildInsertOrReplaceSql(std::string_view table, const ColumnMap& columns);
Sql buildUpdateSql(std::string_view table, const ColumnMap& columns, const Sql& condition);

}  // namespace sqlitedb
