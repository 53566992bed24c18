// The account rows.

#include "chat/db/tdbaccount.h"

#include "chat/model/quarid.h"
#include "tdb/columns.h"

namespace lvrx {
namespace {

using sqlitedb::field;
using sqlitedb::rowReader;
using sqlitedb::Sql;

constexpr std::string_view kTable = "UserQuarid";

constexpr sqlitedb::Column<Quarid> kColumns[] = {
    field<&Quarid::quarid>("quarid"),
    field<&Quarid::pubKey>("pubkey"),
    field<&Quarid::contactVersion>("contactVersion"),
    field<&Quarid::orgVersion>("orgVersion"),
    field<&Quarid::source>("source"),
    field<&Quarid::lastSeqId>("lastSeqId"),
    field<&Quarid::ext>("ext"),
    field<&Quarid::lastReplyEventSeqId>("lastReplyEventSeqId"),
    field<&Quarid::lastTopicEventSeqId>("lastTopicEventSeqId"),
    field<&Quarid::deptVersion>("deptVersion"),
    field<&Quarid::disturbVersion>("disturbVersion"),
    field<&Quarid::mailGroupVer>("mailGroupVer"),
    field<&Quarid::lastInitialTime>("lastInitialTime"),
};

// In the order of `SyncMark`.
constexpr const char* kSyncMarkColumns[] = {"contactVersion", "orgVersion",   "deptVersion",
                                            "disturbVersion", "mailGroupVer", "lastInitialTime"};

Sql whereAccount(std::string_view quarid) { return {"where quarid = ?", quarid}; }

bool hasAddress(const QuaridPtr& account) { return account && !account->quarid.empty(); }

bool writeAccounts(TDBUserQuarid& db, const QuaridList& accounts, auto write) {
  return !accounts.empty() && db.writeEach(accounts, [&](const QuaridPtr& account) {
    return !hasAddress(account) || write(account);
  });
}

}  // namespace

bool AccountTables::saveQuarid(const QuaridPtr& account) {
  return hasAddress(account) &&
         directoryDb().insertOrReplace(kTable, toColumns(kColumns, *account)) > 0;
}

bool AccountTables::saveQuarids(const QuaridList& accounts) {
  return writeAccounts(directoryDb(), accounts, std::bind_front(&AccountTables::saveQuarid, this));
}

bool AccountTables::updateQuarid(const QuaridPtr& account) {
  if (!hasAddress(account)) return false;
  const Sql condition = whereAccount(account->quarid);
  return directoryDb().update(kTable, toColumns(kColumns, *account), condition) >= 0;
}

bool AccountTables::updateQuarids(const QuaridList& accounts) {
  return writeAccounts(directoryDb(), accounts,
                       std::bind_front(&AccountTables::updateQuarid, this));
}

bool AccountTables::setSyncMark(std::string_view quarid, SyncMark mark, int64_t value) {
  const sqlitedb::ColumnMap column{{kSyncMarkColumns[toNumber(mark)], value}};
  return !quarid.empty() && directoryDb().update(kTable, column, whereAccount(quarid)) >= 0;
}

bool AccountTables::setQuaridExtKey(std::string_view quarid, const std::string& key,
                                    const std::string& value) {
  return directoryDb().updateExtColumn(kTable, whereAccount(quarid), key, value);
}

bool AccountTables::deleteQuaridExtKey(std::string_view quarid, const std::string& key) {
  return directoryDb().removeExtKey(kTable, whereAccount(quarid), key);
}

bool AccountTables::deleteQuarid(std::string_view quarid) {
  return !quarid.empty() && directoryDb().execSql("delete from UserQuarid" + whereAccount(quarid));
}

QuaridPtr AccountTables::getQuarid(std::string_view quarid) {
  if (quarid.empty()) return nullptr;
  QuaridPtr account;
  const Sql query = "select * from UserQuarid" + whereAccount(quarid);
  directoryDb().queryOne(query, rowReader(kColumns), account);
  return account;
}

QuaridList AccountTables::getAllQuarids() {
  QuaridList accounts;
  directoryDb().queryList("select * from UserQuarid where quarid != ''", rowReader(kColumns),
                          accounts);
  return accounts;
}

}  // namespace lvrx
