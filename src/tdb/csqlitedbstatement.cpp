#include "tdb/csqlitedbstatement.h"

#include <sqlite3.h>

#include "tdb/csqlitedb.h"

namespace sqlitedb {
namespace {

static_assert(CSqliteDBStatement::kRow == SQLITE_ROW && CSqliteDBStatement::kDone == SQLITE_DONE);

// A null pointer would bind NULL in place of the empty value.
const char* nonNull(std::string_view bytes) { return bytes.empty() ? "" : bytes.data(); }

}  // namespace

CSqliteDBStatement::CSqliteDBStatement(CSqliteDB& db, const Sql& sql)
    : db_(db), lock_(db), text_(sql.text()), statement_(db.borrowStatement(text_, error_)) {
  int index = 0;
  for (const ColumnValue& value : sql.values()) {
    if (isPrepared()) error_ = bind(++index, value);
  }
}

CSqliteDBStatement::~CSqliteDBStatement() {
  if (!statement_) return;
  reset();
  db_.returnStatement(std::move(text_), statement_);
}

int CSqliteDBStatement::bind(int index, const ColumnValue& value) {
  const ColumnValue::Variant* variant = &value.value();
  if (const auto* text = std::get_if<std::string>(variant)) return bindText(index, *text);
  if (const auto* number = std::get_if<int64_t>(variant)) return bindInt64(index, *number);
  if (const auto* number = std::get_if<double>(variant)) return bindDouble(index, *number);
  return sqlite3_bind_null(statement_, index);
}

int CSqliteDBStatement::bindInt64(int index, int64_t value) {
  return sqlite3_bind_int64(statement_, index, value);
}

int CSqliteDBStatement::bindDouble(int index, double value) {
  return sqlite3_bind_double(statement_, index, value);
}

int CSqliteDBStatement::bindText(int index, std::string_view text) {
  db_.noteLargeValue(text.size());
  return sqlite3_bind_text64(statement_, index, nonNull(text), text.size(), SQLITE_TRANSIENT,
                             SQLITE_UTF8);
}

int CSqliteDBStatement::bindBlob(int index, std::string_view bytes) {
  db_.noteLargeValue(bytes.size());
  return sqlite3_bind_blob64(statement_, index, nonNull(bytes), bytes.size(), SQLITE_TRANSIENT);
}

int CSqliteDBStatement::step() { return isPrepared() ? sqlite3_step(statement_) : error_; }

int CSqliteDBStatement::reset() {
  if (!statement_) return error_;
  const int code = sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
  return code;
}

int CSqliteDBStatement::changes() const { return db_.changes(); }

int CSqliteDBStatement::columnCount() const { return sqlite3_column_count(statement_); }

std::string CSqliteDBStatement::columnName(int column) const {
  const char* name = sqlite3_column_name(statement_, column);
  return name ? name : "";
}

CSqliteDBStatement::Type CSqliteDBStatement::columnType(int column) const {
  return static_cast<Type>(sqlite3_column_type(statement_, column));
}

int64_t CSqliteDBStatement::getInt64(int column) const {
  return sqlite3_column_int64(statement_, column);
}

double CSqliteDBStatement::getDouble(int column) const {
  return sqlite3_column_double(statement_, column);
}

std::string_view CSqliteDBStatement::getBlob(int column) const {
  const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement_, column));
  if (!bytes) return {};
  const auto size = static_cast<size_t>(sqlite3_column_bytes(statement_, column));
  db_.noteLargeValue(size);
  return {bytes, size};
}

}  // namespace sqlitedb
