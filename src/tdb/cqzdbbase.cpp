#include "tdb/cqzdbbase.h"

namespace sqlitedb {
namespace {

Sql buildWriteSql(std::string_view verb, std::string_view table, ColumnMap columns) {
  std::string text = std::string(verb).append(" into ").append(table).append(" (");
  std::string placeholders;
  std::vector<ColumnValue> values;
  values.reserve(columns.size());
  for (auto& [name, value] : columns) {
    text.append(values.empty() ? "\"" : ",\"").append(name) += '"';
    placeholders += values.empty() ? "?" : ",?";
    values.push_back(std::move(value));
  }
  return Sql(text + ") values (" + placeholders + ")", std::move(values));
}

}  // namespace

Sql buildInsertSql(std::string_view table, const ColumnMap& columns) {
  return buildWriteSql("insert", table, columns);
}

Sql buildReplaceSql(std::string_view table, const ColumnMap& columns) {
  return buildWriteSql("replace", table, columns);
}

Sql buildInsertOrReplaceSql(std::string_view table, const ColumnMap& columns) {
  return buildWriteSql("insert or replace", table, columns);
}

Sql buildUpdateSql(std::string_view table, const ColumnMap& columns, const Sql& condition) {
  std::string text = std::string("update ").append(table).append(" set ");
  std::vector<ColumnValue> values;
  for (const auto& [name, value] : columns) {
    text.append(values.empty() ? "\"" : ",\"").append(name) += "\"=?";
    values.push_back(value);
  }
  return Sql(std::move(text), std::move(values)) + condition;
}

void CQZDBBase::setCorruptCallback(CSqliteDB::CorruptCallback callback) {
  connection_.setCorruptCallback(std::move(callback));
}

int CQZDBBase::changedRows(const Sql& sql, int onFailure) {
  const auto guard = lock();
  return execSql(sql) ? connection_.changes() : onFailure;
}

int CQZDBBase::insert(std::string_view table, const ColumnMap& columns) {
  return changedRows(buildInsertSql(table, columns), 0);
}

int CQZDBBase::insert(std::string_view table, ColumnMap&& columns) {
  return changedRows(buildWriteSql("insert", table, std::move(columns)), 0);
}

int CQZDBBase::replace(std::string_view table, const ColumnMap& columns) {
  return changedRows(buildReplaceSql(table, columns), 0);
}

int CQZDBBase::insertOrReplace(std::string_view table, const ColumnMap& columns) {
  return changedRows(buildInsertOrReplaceSql(table, columns), 0);
}

int CQZDBBase::deleteRows(std::string_view table, const Sql& condition) {
  return changedRows(Sql("delete from") + table + condition, 0);
}

int CQZDBBase::update(std::string_view table, const ColumnMap& columns, const Sql& condition) {
  return columns.empty() ? -1 : changedRows(buildUpdateSql(table, columns, condition), -1);
}

bool CQZDBBase::forEachRowWhile(const Sql& query, const std::function<bool(const Row&)>& visit) {
  CSqliteDBStatement statement(connection_, query);
  int code = statement.step();
  for (; code == CSqliteDBStatement::kRow; code = statement.step()) {
    if (!visit(statement)) return true;
  }
  return code == CSqliteDBStatement::kDone;
}

bool CQZDBBase::forEachRow(const Sql& query, const std::function<void(const Row&)>& visit) {
  return forEachRowWhile(query, [&](const Row& row) {
    visit(row);
    return true;
  });
}

TableRows CQZDBBase::getTable(const Sql& query) {
  const auto readTexts = [](const Row& row) {
    TableRows::value_type texts;
    for (int i = 0; i < row.columnCount(); ++i) texts[row.columnName(i)] = row.getText(i);
    return texts;
  };
  TableRows rows;
  queryList(query, readTexts, rows);
  return rows;
}

int CQZDBBase::getSqlCount(const Sql& rest) {
  return queryValue<int>("select count(*)" + rest).value_or(0);
}

int CQZDBBase::getRecordCount(std::string_view table, const Sql& condition) {
  return getSqlCount(Sql("from") + table + condition);
}

int CQZDBBase::getMaxValue(std::string_view table, std::string_view column, const Sql& condition) {
  return queryValue<int>(Sql("select") + column + "from" + table + condition +
                         "order by 1 desc limit 1")
      .value_or(0);
}

}  // namespace sqlitedb
