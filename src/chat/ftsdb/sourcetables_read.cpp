// Rows of the chat database as the objects that the index reads.

#include <optional>
#include <string>

#include "chat/ftsdb/leadingrows.h"
#include "chat/ftsdb/sourcetables.h"
#include "chat/model/ftsrecord.h"
#include "common/json.h"

namespace lvrx {
namespace {

using Json::Value;

// As rowToJson; a text in `cutColumn` is stored with its JSON content already cut, as
// withLeadingContent would cut it, and is never copied whole.
Value columnsToJson(const sqlitedb::Row& row, std::string_view cutColumn) {
  using Type = sqlitedb::Row::Type;
  Value object(Json::objectValue);
  for (int column = 0; column < row.columnCount(); ++column) {
    const Type type = row.columnType(column);
    if (type == Type::Null) continue;
    const std::string name = row.columnName(column);
    Value& value = object[name];
    if (type == Type::Integer) value = row.getInt64(column);
    if (type == Type::Real) value = row.getDouble(column);
    if (type == Type::Text) {
      const std::string_view text = row.getBlob(column);
      const std::optional<std::string> cut =
          name == cutColumn ? leadingContent(text) : std::nullopt;
      value = cut ? Value(*cut) : Value(text.data(), text.data() + text.size());
    }
    if (type == Type::Blob) value = !row.getBlob(column).empty();
  }
  return object;
}

}  // namespace

Value rowToJson(const sqlitedb::Row& row) { return columnsToJson(row, {}); }

Value SourceTable::readSource(const sqlitedb::Row& row) const {
  return columnsToJson(row, kinds == kFtsAnyMessage || kinds == kFtsTopic ? "content" : "");
}

std::string toObjData(const Value& source) { return jsonToString(source) + '\n'; }

}  // namespace lvrx
