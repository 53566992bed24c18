#include "chat/db/tdblogaction.h"

#include "chat/db/tlogaction.h"

namespace lvrx {

bool LogActionTable::saveAction(std::string_view myQuarid, const TLogAction& action) {
  const sqlitedb::ColumnMap row{{"type", action.type}, {"key", action.key}, {"body", action.body}};
  return chatDb(myQuarid).insertOrReplace("LogAction", row) > 0;
}

bool LogActionTable::deleteAction(std::string_view myQuarid, const TLogAction& action) {
  return chatDb(myQuarid).deleteRows("LogAction", {"where key = ?", action.key}) > 0;
}

bool LogActionTable::loadActions(std::string_view myQuarid, std::vector<TLogAction>& out) {
  const auto read = [](const sqlitedb::Row& row) {
    return TLogAction(row.getInt(0), row.getText(1), row.getText(2));
  };
  return chatDb(myQuarid).queryList("select * from LogAction", read, out);
}

}  // namespace lvrx
