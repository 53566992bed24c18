#include "tdb/csqlitedb.h"

namespace sqlitedb {
namespace {

bool givesRow(CSqliteDB& db, const Sql& query) {
  return CSqliteDBStatement(db, query).step() == CSqliteDBStatement::kRow;
}

}  // namespace

bool CSqliteDB::isValidSql(const std::string& sql) {
  return CSqliteDBStatement(*this, sql).isPrepared();
}

std::string CSqliteDB::dumpSchema() {
  CSqliteDBStatement row(*this,
                         "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY 1, 2, 3, 4");
  std::string dump;
  while (row.step() == CSqliteDBStatement::kRow) {
    dump +=
        row.getText(0) + '|' + row.getText(1) + '|' + row.getText(2) + '|' + row.getText(3) + '\n';
  }
  return dump;
}

bool CSqliteDB::isObjectExist(std::string_view name, std::string_view type) {
  return givesRow(*this, {"select 1 from sqlite_master where type = ? and name = ? collate nocase",
                          type, name});
}

bool CSqliteDB::isColumnExist(std::string_view table, std::string_view column) {
  return givesRow(
      *this, {"select 1 from pragma_table_info(?) where name = ? collate nocase", table, column});
}

bool CSqliteDB::listTables(bool& anyTable) {
  const int code =
      CSqliteDBStatement(*this, "select name from sqlite_master where type='table'").step();
  if (code == CSqliteDBStatement::kRow) anyTable = true;
  return code == CSqliteDBStatement::kRow || code == CSqliteDBStatement::kDone;
}

bool CSqliteDB::attachDatabase(std::string_view path, std::string_view alias) {
  return !path.empty() && !alias.empty() && exec({"attach database ? as ?", path, alias}) == 0;
}

bool CSqliteDB::detachDatabase(std::string_view alias) {
  return !alias.empty() && exec({"detach database ?", alias}) == 0;
}

}  // namespace sqlitedb
