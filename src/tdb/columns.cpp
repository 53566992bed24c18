#include "tdb/columns.h"

#include <algorithm>

#include "common/text.h"

namespace sqlitedb {

bool isWritten(Write rule, const ColumnValue& value) {
  const auto* number = std::get_if<int64_t>(&value.value());
  switch (rule) {
    case Write::Always:
      return true;
    case Write::IfSet:
      return number ? *number != 0 : value != ColumnValue("");
    case Write::IfPositive:
      return number && *number > 0;
    case Write::Never:
      break;
  }
  return false;
}

ColumnMap pickColumns(const std::map<std::string, std::string>& values,
                      std::initializer_list<std::string_view> texts,
                      std::initializer_list<std::string_view> numbers) {
  ColumnMap columns;
  for (const auto& [name, text] : values) {
    if (std::ranges::count(texts, name) > 0) columns[name] = text;
    if (std::ranges::count(numbers, name) > 0) columns[name] = lvrx::toInt64(text);
  }
  return columns;
}

}  // namespace sqlitedb
