#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/text.h"
#include "tdb/csqlitedb.h"
#include "tdb/sqlitememory.h"
#include "tlog/log.h"

// A column's declared type is only a word in the table's CREATE text: the stored records do not
// depend on it. So an old file's type is changed by rewriting that text, which keeps the rows, the
// column order and the indexes exactly as they are.
namespace sqlitedb {
namespace {

struct Column {
  std::string name;
  std::string type;  // In capitals, as SQLite gives the types that it knows.
  bool operator==(const Column&) const = default;
};

bool isTextual(const std::string& type) {  // In capitals.
  // SQLite's rules of affinity, in their order: the first match decides.
  if (type.find("INT") != std::string::npos) return false;
  if (type.find("CHAR") != std::string::npos || type.find("CLOB") != std::string::npos ||
      type.find("TEXT") != std::string::npos) {
    return true;
  }
  // No type or a blob keeps every value as given.
  return type.empty() || type.find("BLOB") != std::string::npos;
}

std::vector<Column> columnsOf(sqlite3* handle, const std::string& table) {
  std::vector<Column> columns;
  sqlite3_stmt* raw = nullptr;
  sqlite3_prepare_v2(handle, "select name, type from pragma_table_info(?)", -1, &raw, nullptr);
  const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> statement(raw, sqlite3_finalize);
  if (!statement) return columns;
  sqlite3_bind_text(raw, 1, table.c_str(), -1, SQLITE_TRANSIENT);
  while (sqlite3_step(raw) == SQLITE_ROW) {
    const auto text = [&](int column) {
      const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(raw, column));
      return std::string(value ? value : "");
    };
    columns.push_back({text(0), lvrx::toUpper(text(1))});
  }
  return columns;
}

// The columns that `create` gives when it runs in an empty database; none when it fails.
std::vector<Column> columnsOfText(const std::string& create, const std::string& table) {
  sqlite3* raw = nullptr;
  placeLargeBlocksInOwnMappings();
  sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE, nullptr);
  const std::unique_ptr<sqlite3, decltype(&sqlite3_close)> scratch(raw, sqlite3_close);
  if (!scratch || sqlite3_exec(raw, create.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    return {};
  }
  return columnsOf(raw, table);
}

size_t skipSpace(const std::string& text, size_t at) {
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
  return at;
}

// The end of the identifier at `at`, bare or quoted.
size_t identifierEnd(const std::string& text, size_t at) {
  if (at >= text.size()) return at;
  const char open = text[at];
  if (open == '"' || open == '\'' || open == '`' || open == '[') {
    const size_t close = text.find(open == '[' ? ']' : open, at + 1);
    return close == std::string::npos ? text.size() : close + 1;
  }
  while (at < text.size() && (lvrx::isAsciiLetter(text[at]) || lvrx::isAsciiDigit(text[at]) ||
                              text[at] == '_' || static_cast<unsigned char>(text[at]) >= 0x80)) {
    ++at;
  }
  return at;
}

std::string unquoted(const std::string& identifier) {
  if (identifier.size() >= 2 &&
      std::string_view("\"'`[").find(identifier[0]) != std::string::npos) {
    return identifier.substr(1, identifier.size() - 2);
  }
  return identifier;
}

// `create` with the declared type of `column` written "text", found where a column definition
// starts: after the table's opening parenthesis or a comma outside parentheses and quotes.
std::optional<std::string> retyped(std::string create, const Column& column) {
  int depth = 0;
  for (size_t at = 0; at < create.size(); ++at) {
    const char c = create[at];
    if (c == '"' || c == '\'' || c == '`' || c == '[') {
      at = identifierEnd(create, at) - 1;
      continue;
    }
    if (c == ')') --depth;
    if (c == '(') ++depth;
    if (depth != 1 || (c != '(' && c != ',')) continue;
    const size_t nameStart = skipSpace(create, at + 1);
    const size_t nameEnd = identifierEnd(create, nameStart);
    if (!lvrx::equalsIgnoreCase(unquoted(create.substr(nameStart, nameEnd - nameStart)),
                                column.name)) {
      continue;
    }
    const size_t typeStart = skipSpace(create, nameEnd);
    if (!lvrx::equalsIgnoreCase(create.substr(typeStart, column.type.size()), column.type)) {
      return std::nullopt;
    }
    return create.replace(typeStart, column.type.size(), "text");
  }
  return std::nullopt;
}

}  // namespace

bool CSqliteDB::declareAsText(const std::string& table,
                              std::initializer_list<std::string_view> names) {
  const std::scoped_lock lock(*this);
  std::string create;
  {
    CSqliteDBStatement row(
        *this, {"select sql from sqlite_master where type = 'table' and name = ?", table});
    if (row.step() == CSqliteDBStatement::kRow) create = row.getText(0);
  }
  std::vector<Column> columns = columnsOf(handle_, table);
  std::string rewritten = create;
  for (Column& column : columns) {
    if (isTextual(column.type) || std::ranges::none_of(names, [&](std::string_view name) {
          return lvrx::equalsIgnoreCase(name, column.name);
        })) {
      continue;
    }
    const auto next = retyped(rewritten, column);
    if (!next) {
      LOG_INFO << kLogPrefix << "cannot retype " << table << "." << column.name << " in:" << create;
      return true;
    }
    rewritten = *next;
    column.type = "TEXT";
  }
  if (rewritten == create) return true;
  if (columnsOfText(rewritten, table) != columns) {
    LOG_INFO << kLogPrefix << "retyping " << table << " would change more than types:" << rewritten;
    return true;
  }

  const auto schemaVersion = [&] {
    CSqliteDBStatement row(*this, "PRAGMA schema_version");
    return row.step() == CSqliteDBStatement::kRow ? std::optional(row.getInt64(0)) : std::nullopt;
  }();
  if (!schemaVersion || run("PRAGMA writable_schema = ON") != SQLITE_OK) return false;
  const bool written =
      run({"update sqlite_master set sql = ? where type = 'table' and name = ?", rewritten,
           table}) == SQLITE_OK &&
      run("PRAGMA schema_version = " + std::to_string(*schemaVersion + 1)) == SQLITE_OK;
  run("PRAGMA writable_schema = OFF");
  if (written) LOG_INFO << kLogPrefix << "declared as text in " << table << ":" << rewritten;
  return written;
}

}  // namespace sqlitedb
