/*
 * Brings the tables of an older database file up to date by running a fixed list of SQL statements
 * in order. Each statement names the last version that still needs it, so the file's old version
 * alone decides where the run begins. Statements for the message tables are repeated for each
 * shard, and a few words in a step can limit it to desktop devices. The first failure ends the
 * run.
 */
#include "chat/db/tchatdb.h"
#include "common/text.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

struct UpgradeStep {
  int version;           // Files of this version or an older one need the statement.
  std::string_view sql;  // With "%d" it runs for each shard.
  // When set, the step is skipped on other devices, and also where the device type is not known.
  bool desktopOnly = false;
};

// Keep the steps in order, as later ones build on earlier ones. The rebuild of Contact in step 14
// copies with "SELECT *", by position, so the old table must have just the 18 columns of the new
// one; userOrder and detailUrl are therefore added after it, by 15 and 18. The copy of stickMsgId
// in step 20 reads the Session column added by 7 and fills the GroupInfo column added right before
// it.
constexpr UpgradeStep kUpgradeSteps[] = {
    {1, "ALTER TABLE GroupInfo ADD groupType int;"},
    {2, "ALTER TABLE Message%d ADD parentMsgId text;"},
    {2, "ALTER TABLE Message%d ADD lastReplyMsgId text;"},
    {2, "ALTER TABLE Message%d ADD lastReplyMsgTime int8;"},
    {2, "ALTER TABLE Message%d ADD replyCount int;"},
    {2, "ALTER TABLE Message%d ADD unreadReplyCount int;"},
    {2, "ALTER TABLE Message%d ADD atQuarids text;"},
    {3, "ALTER TABLE Session ADD draft text;"},
    {4, "ALTER TABLE Message%d ADD lastSyncTimestamp int8 default 0;"},
    {5, "ALTER TABLE Topic ADD readed int default 0;"},
    {6, "ALTER TABLE Topic ADD sessionStatus int default 1;"},
    {6, "ALTER TABLE Topic ADD draft text;"},
    {7, "ALTER TABLE Session ADD stickMsgId text;"},
    {8, "ALTER TABLE GroupInfo ADD interactType int;"},
    {8, "ALTER TABLE GroupMember ADD status int default 0;"},
    {8, "ALTER TABLE Session ADD groupAtMsgCount int default 0;"},
    {8, "ALTER TABLE Topic ADD msgTableName text;"},
    {9, "DELETE FROM Session WHERE chatType=1 AND lastMsgTime=0;"},
    {10, "ALTER TABLE GroupInfo ADD memberTimestamp int8;"},
    {11, "ALTER TABLE Message%d ADD nickName text;"},
    {11, "ALTER TABLE Trash ADD nickName text;"},
    {11, "ALTER TABLE GroupMember ADD memberName text;"},
    {11, "ALTER TABLE GroupMember ADD memberNamePinYin text;"},
    {12, "delete from Message%d where bodyType = 22;", true},
    {12, "ALTER TABLE GroupMember ADD remarkName text;"},
    {12, "ALTER TABLE GroupMember ADD remarkNamePinYin text;"},
    {12, "ALTER TABLE Session ADD avatar text;"},
    {12, "ALTER TABLE GroupInfo ADD config text;"},
    {12, "ALTER TABLE GroupInfo ADD chatType int8;"},
    // One text, so that the old table is dropped only when its rows were copied.
    {14,
     "ALTER TABLE Contact RENAME TO old1_Contact;"
     "CREATE TABLE IF NOT EXISTS Contact( quarid text not null collate nocase, type int,"
     " myQuarid text collate nocase, cardContent text, myCardId int, pubKey text, isEmail int,"
     " status int, src int, latestCardContent text, ext text, name text, namePinyin text,"
     " avatar text, title text, org text, srcUrl text, cardEdited int,"
     " primary key(quarid,myQuarid));"
     "INSERT INTO Contact SELECT * FROM old1_Contact where src=1;"
     "DROP TABLE old1_Contact;"},
    {14, "ALTER TABLE GroupInfo ADD remarkName text;"},
    {14, "ALTER TABLE GroupInfo ADD remarkNamePinYin text;"},
    {15, "ALTER TABLE Contact ADD userOrder int;"},
    {16, "UPDATE Message%d set readed=1;"},
    {17, "ALTER TABLE GroupMember ADD timestamp int8;"},
    {18, "ALTER TABLE Contact ADD detailUrl text;"},
    {19, "ALTER TABLE Session ADD lastSyncTime int8 default 0;"},
    {20, "ALTER TABLE GroupInfo ADD stickMsgId text;"},
    {20,
     "update GroupInfo set stickMsgId = Session.stickMsgId from Session"
     " where groupQuarid = talkerQuarid and Session.stickMsgId <> '';"},
    {20, "delete from Contact where (status & 4096) > 0;"},
    // Rows stored before have no number: a clear covers them, as it did.
    {21, "ALTER TABLE Message%d ADD arrivalEventSeqId int8;"},
    {21, "ALTER TABLE Trash ADD arrivalEventSeqId int8;"},
    // Rows stored before keep the number alone, which a clear compares as it did.
    {22, "ALTER TABLE Message%d ADD arrivalGateway text;"},
    {22, "ALTER TABLE Trash ADD arrivalGateway text;"},
};

// Names are compared whole and with case: "Linux" would not match.
constexpr std::string_view kDesktopDevices[] = {"aix",     "darwin", "freebsd", "linux",
                                                "openbsd", "sunos",  "win32"};

}  // namespace

bool TChatDb::onUpgrade(int oldVersion, int newVersion) {
  LOG_INFO << sqlitedb::kLogPrefix << "onUpgrade oldVer:" << oldVersion
           << " currentVer:" << newVersion;
  // No step has a version below 0 or 1, so without this return a file of version 0 would go
  // through the whole list.
  if (oldVersion < 1) return true;

  // `deviceType` is tested before it is called, as it may be unset; the device then counts as no
  // desktop.
  const bool isDesktop =
      environment_.deviceType && std::ranges::count(kDesktopDevices, environment_.deviceType()) > 0;
  for (const UpgradeStep& step : kUpgradeSteps) {
    // The step's own version is included: a file of version 20 skips 19 and runs 20, 21 and 22.
    if (step.version < oldVersion || (step.desktopOnly && !isDesktop)) continue;
    // A statement without "%d" must run once: repeated for each shard, an "ADD" would meet the
    // column it had just made.
    const int shards = contains(step.sql, "%d") ? kShardCount : 1;
    for (int shard = 0; shard < shards; ++shard) {
      if (!execSchemaSql(replaceAll(step.sql, "%d", std::to_string(shard)))) return false;
    }
  }
  return true;
}

}  // namespace lvrx
