#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "tdb/sql.h"

struct sqlite3_stmt;

namespace sqlitedb {

class CSqliteDB;

// A prepared statement with its values bound. It holds its connection's lock for as long as it
// lives, so it stays on one thread, and it must not outlive the connection.
class CSqliteDBStatement {
 public:
  // Results of `step`, as SQLite numbers them.
  static constexpr int kRow = 100;
  static constexpr int kDone = 101;

  // The kinds of stored value, as SQLite numbers them.
  enum class Type { Integer = 1, Real, Text, Blob, Null };

  CSqliteDBStatement(CSqliteDB& db, const Sql& sql);
  ~CSqliteDBStatement();

  bool isPrepared() const { return error_ == 0; }

  // Parameters count from 1. Texts and bytes are copied. The result is SQLite's code.
  int bindInt(int index, int value) { return bindInt64(index, value); }
  int bindInt64(int index, int64_t value);
  int bindDouble(int index, double value);
  int bindText(int index, std::string_view text);
  int bindBlob(int index, std::string_view bytes);

  // `kRow`, `kDone` or an error code, which is the preparation's when that failed.
  int step();
  // Clears the bindings and rewinds.
  int reset();
  int changes() const;

  // Columns of the current row count from 0. NULL reads as 0 or the empty text.
  int columnCount() const;
  std::string columnName(int column) const;
  // Ask before reading the value, which may convert it.
  Type columnType(int column) const;
  int getInt(int column) const { return static_cast<int>(getInt64(column)); }
  int64_t getInt64(int column) const;
  double getDouble(int column) const;
  std::string getText(int column) const { return std::string(getBlob(column)); }
  // Valid until the next step or reset.
  std::string_view getBlob(int column) const;

  template <typename T>
  T get(int column) const {
    if constexpr (Integer<T>) {
      return static_cast<T>(getInt64(column));
    } else if constexpr (std::floating_point<T>) {
      return getDouble(column);
    } else {
      return getText(column);
    }
  }

 private:
  int bind(int index, const ColumnValue& value);

  CSqliteDB& db_;
  std::scoped_lock<CSqliteDB> lock_;
  std::string text_;
  int error_ = 0;
  sqlite3_stmt* statement_;
};

using CQIPtr = std::unique_ptr<CSqliteDBStatement>;

// A statement as row readers see it: standing on a row.
using Row = CSqliteDBStatement;

}  // namespace sqlitedb
