/*
 * Opens the directory database and brings its tables to the current layout. `initDb` passes the
 * path and `kVersion` to the base class, whose hooks are answered here: `createTable` runs the
 * schema list and `onUpgrade` the upgrade list, each from the top until a statement fails. Both
 * lists have to lead to the same columns in the same order.
 */
#include "chat/db/tdbuserquarid.h"

#include "tlog/log.h"

namespace lvrx {
namespace {

// The file format. Rows are read by position, so a new column goes to the end of its table, here
// and in an upgrade step.
constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS UserQuarid( quarid text not null collate nocase, pubkey text,"
    " contactVersion int, orgVersion int, source text, lastSeqId text, ext text,"
    " lastReplyEventSeqId int8, lastTopicEventSeqId int8, deptVersion int, disturbVersion int,"
    " mailGroupVer int8, lastInitialTime int, PRIMARY KEY(quarid));",

    "create index if not exists UserQuarid_index on UserQuarid('quarid' ASC);",

    "CREATE TABLE IF NOT EXISTS Domain( domain text not null collate nocase, contactSource text,"
    " friendlyDomain text, activationMode int, status int, contactWebSource text,"
    " defaultCardUrl text, PRIMARY KEY(domain));",

    "create index if not exists Domain_index on Domain('domain' ASC);",

    "CREATE TABLE IF NOT EXISTS Version( version INT8 not null, PRIMARY KEY(version));",

    "CREATE TABLE IF NOT EXISTS UserConfig( iKey text not null, iModule text, iValue text,"
    " PRIMARY KEY(iKey,iModule));",

    "CREATE TABLE IF NOT EXISTS PhoneContact( phoneNumber text not null collate nocase,"
    " quarid text not null collate nocase, name text, namePinyin text, avatar text, title text,"
    " org text, cardContent text, myCardId int, pubKey text, isEmail int, status int, src int,"
    " srcUrl text, latestCardContent text, cardEdited int, readed int, ext text,"
    " primary key(phoneNumber, quarid))",

    "create index if not exists PhoneContact_index on PhoneContact('quarid','phoneNumber')",

    "CREATE TABLE IF NOT EXISTS LVRXDNS( quarid text not null COLLATE NOCASE,"
    " domain text not null, pubKey text, type int, PRIMARY KEY(quarid));",

    "CREATE TABLE IF NOT EXISTS DNSVER( domain text not null, ver int default -1,"
    " PRIMARY KEY(domain));",

    "CREATE TABLE IF NOT EXISTS SMARTDNS( domain text not null, key text not null,"
    " url text not null)",

    "create index if not exists SMARTDNS_index on SMARTDNS('domain','key')",

    "CREATE TABLE IF NOT EXISTS EmailMerge( email text not null collate nocase, version INT8,"
    " time DATETIME, ext text, PRIMARY KEY(email));",
};

struct UpgradeStep {
  int version;  // Files of this version or an older one need the statement.
  const char* sql;
};

// SQLite appends an added column, so the order of the steps sets the column order and has to match
// `kSchema`: `deptVersion`, `disturbVersion`, then `mailGroupVer`. The last steps carry 7, one
// below `kVersion`; a step for the next layout gets 8, and `kVersion` becomes 9.
constexpr UpgradeStep kUpgradeSteps[] = {
    {0, "ALTER TABLE UserQuarid ADD lastReplyEventSeqId int8;"},
    {0, "ALTER TABLE UserQuarid ADD lastTopicEventSeqId int8;"},
    {1, "ALTER TABLE Domain ADD defaultCardUrl text;"},
    {2, "delete from Domain;"},
    {2, "delete from Version"},
    {4, "update UserQuarid set contactVersion=0;"},
    {5, "update UserQuarid set orgVersion = 0;"},
    {5, "ALTER TABLE UserQuarid ADD deptVersion int;"},
    {5, "ALTER TABLE UserQuarid ADD disturbVersion int;"},
    {6, "ALTER TABLE UserQuarid ADD mailGroupVer int8;"},
    {7, "ALTER TABLE UserQuarid ADD lastInitialTime int default 0;"},
    {7, "ALTER TABLE LVRXDNS ADD pubKey text;"},
    {7, "ALTER TABLE LVRXDNS ADD type int;"},
};

}  // namespace

void TDBUserQuarid::initDb(const std::string& dataDir) {
  const std::string path = dataDir + "/quarid.db";
  if (dataDir.empty()) {
    // An empty directory is a request to close, so no error is logged here.
    closeDb();
  } else if (!openDb(path, "quarid", kVersion)) {
    LOG_ERROR << sqlitedb::kLogPrefix << "open database failed:" << path;
  }
}

bool TDBUserQuarid::createTable() {
  // "if not exists" leaves a table that is already there as it is, old columns included, so a
  // column added to `kSchema` alone never reaches an existing file.
  return std::ranges::all_of(kSchema, [&](const char* sql) { return execSchemaSql(sql); });
}

bool TDBUserQuarid::onUpgrade(int oldVersion, int newVersion) {
  LOG_INFO << sqlitedb::kLogPrefix << "onUpgrade oldVer:" << oldVersion
           << " currentVer:" << newVersion;
  // A file of version 5 skips the steps marked 0 to 4 and runs those marked 5, 6 and 7; one of
  // version 8 runs none. The skipping matters, as SQLite refuses to add a column that exists. A
  // negative old version succeeds without any step.
  return oldVersion < 0 || std::ranges::all_of(kUpgradeSteps, [&](const UpgradeStep& step) {
           return step.version < oldVersion || execSchemaSql(step.sql);
         });
}

}  // namespace lvrx
