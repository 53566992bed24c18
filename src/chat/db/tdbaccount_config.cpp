// The user's settings.

#include <algorithm>

#include "chat/db/tdbaccount.h"
#include "chat/model/tconfig.h"

namespace lvrx {
namespace {

using sqlitedb::Sql;

Sql where(const Sql& test, std::string_view module) {
  return "where" + test + (module.empty() ? Sql() : Sql("and iModule = ?", module));
}

}  // namespace

bool AccountTables::setConfigValue(std::string_view key, std::string_view value,
                                   std::string_view module) {
  const sqlitedb::ColumnMap row{{"iKey", key}, {"iModule", module}, {"iValue", value}};
  return !key.empty() && directoryDb().insertOrReplace("UserConfig", row) > 0;
}

bool AccountTables::setConfigValues(const ConfigList& entries, std::string_view module) {
  if (entries.empty()) return true;
  sqlitedb::Transaction transaction = directoryDb().beginTransaction();
  const bool allWritten = std::ranges::all_of(entries, [&](const ConfigPtr& entry) {
    return !entry || entry->iKey.empty() || setConfigValue(entry->iKey, entry->iValue, module);
  });
  return transaction.commit() && allWritten;
}

bool AccountTables::getConfigValue(std::string_view key, std::string& value,
                                   std::string_view module) {
  const Sql query("select iValue from UserConfig where iKey = ? and iModule = ?", key, module);
  return !key.empty() && directoryDb().queryInto(query, value);
}

bool AccountTables::getConfigs(const std::vector<std::string>& keys, ConfigList& out,
                               std::string_view module) {
  const Sql test = keys.empty() ? Sql("iKey != ?", kConfigVersionKey) : "iKey in" + Sql::list(keys);
  const Sql query = "select iKey, iValue from UserConfig" + where(test, module) + "order by rowid";
  return directoryDb().forEachRow(query, [&](const sqlitedb::Row& row) {
    out.push_back(std::make_shared<TConfig>(TConfig{row.getText(0), row.getText(1)}));
  });
}

bool AccountTables::deleteConfig(std::string_view key, std::string_view module) {
  if (key.empty()) return deleteConfigs({}, /*inList=*/false, module);
  return deleteConfigs({std::string(key)}, /*inList=*/true, module);
}

bool AccountTables::deleteConfigs(const std::vector<std::string>& keys, bool inList,
                                  std::string_view module) {
  const Sql test = (inList ? "iKey in" : "iKey not in") + Sql::list(keys);
  return directoryDb().execSql("delete from UserConfig" + where(test, module));
}

}  // namespace lvrx
