#pragma once

// A record's columns are listed once, in stored order, and serve reading and writing:
//
//   constexpr Column<TCard> kCardColumns[] = {
//       field<&TCard::quarid>("quarid"),
//       field<&TCard::ext>("ext", Write::IfSet),
//       {"admins", joinAdmins, splitAdmins},  // A column with a format of its own.
//   };
//   db.insertOrReplace("BizCard", toColumns(kCardColumns, card));
//   db.queryList("select * from BizCard", rowReader(kCardColumns), cards);

#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "tdb/csqlitedbstatement.h"
#include "tdb/sql.h"

namespace sqlitedb {

// When `toColumns` writes a column. One left out stays NULL in an insert and unchanged in an
// update.
enum class Write {
  Always,
  IfSet,       // Not the empty text, not 0.
  IfPositive,  // A number above 0.
  Never,
};

bool isWritten(Write rule, const ColumnValue& value);

template <typename Record>
struct Column {
  std::string_view name;
  ColumnValue (*value)(const Record&) = nullptr;     // Null: never written.
  void (*read)(Record&, const Row&, int) = nullptr;  // Null: never read.
  Write write = Write::Always;
};

// A column that holds one text, number, bool or enum member of the record or of one of its bases.
template <auto Member>
struct Field {
  template <typename Record>
  constexpr operator Column<Record>() const {
    return {name, [](const Record& record) { return ColumnValue(record.*Member); },
            [](Record& record, const Row& row, int column) {
              record.*Member = row.get<std::remove_reference_t<decltype(record.*Member)>>(column);
            },
            write};
  }

  std::string_view name;
  Write write;
};

template <auto Member>
constexpr Field<Member> field(std::string_view name, Write write = Write::Always) {
  return {name, write};
}

template <typename Record, size_t N>
ColumnMap toColumns(const Column<Record> (&columns)[N],
                    const std::type_identity_t<Record>& record) {
  ColumnMap map;
  for (const Column<Record>& column : columns) {
    if (!column.value) continue;
    ColumnValue value = column.value(record);
    if (isWritten(column.write, value)) map.emplace(column.name, std::move(value));
  }
  return map;
}

// Fills `record` from a row that holds the columns in order, from position `first` on.
template <typename Record, size_t N>
void readColumns(const Column<Record> (&columns)[N], const Row& row,
                 std::type_identity_t<Record>& record, int first = 0) {
  for (int position = first; const Column<Record>& column : columns) {
    if (column.read) column.read(record, row, position);
    ++position;
  }
}

// A reader of "select *" rows into new shared records. `columns` must outlive it.
template <typename Record, size_t N>
auto rowReader(const Column<Record> (&columns)[N]) {
  return [&columns](const Row& row) {
    auto record = std::make_shared<Record>();
    readColumns(columns, row, *record);
    return record;
  };
}

// The entries of `values` that name one of `texts` (taken as they are) or of `numbers` (the decimal
// number at the start of the text, or 0). Other entries are dropped.
ColumnMap pickColumns(const std::map<std::string, std::string>& values,
                      std::initializer_list<std::string_view> texts,
                      std::initializer_list<std::string_view> numbers);

}  // namespace sqlitedb
