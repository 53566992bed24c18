#include <gmock/gmock.h>

#include <filesystem>

#include "common/text.h"
#include "support/filesizelimit.h"
#include "support/testdb.h"

namespace lvrx::test {
namespace {

const std::string kColumns =
    "select t.name, group_concat(c.name, ' ') from sqlite_master t, pragma_table_info(t.name) c"
    " where t.type = 'table' and t.name not like 'sqlite%' group by 1 order by 1;";
const std::string kIndexCount =
    "select count(*) from sqlite_master where sql like 'create index%';";
const std::string kVersion = "pragma user_version;";

// For each version, the columns that a file of that version does not have yet.
using Additions = std::multimap<int, std::pair<std::string, std::string>>;

const Additions kChatAdditions = {
    {1, {"GroupInfo", "groupType"}},
    {2,
     {"Message",
      "parentMsgId lastReplyMsgId lastReplyMsgTime replyCount unreadReplyCount atQuarids"}},
    {3, {"Session", "draft"}},
    {4, {"Message", "lastSyncTimestamp"}},
    {5, {"Topic", "readed"}},
    {6, {"Topic", "sessionStatus draft"}},
    {7, {"Session", "stickMsgId"}},
    {8, {"GroupInfo", "interactType"}},
    {8, {"GroupMember", "status"}},
    {8, {"Session", "groupAtMsgCount"}},
    {8, {"Topic", "msgTableName"}},
    {10, {"GroupInfo", "memberTimestamp"}},
    {11, {"Message", "nickName"}},
    {11, {"Trash", "nickName"}},
    {11, {"GroupMember", "memberName memberNamePinYin"}},
    {12, {"GroupMember", "remarkName remarkNamePinYin"}},
    {12, {"Session", "avatar"}},
    {12, {"GroupInfo", "config chatType"}},
    {14, {"GroupInfo", "remarkName remarkNamePinYin"}},
    {15, {"Contact", "userOrder"}},
    {17, {"GroupMember", "timestamp"}},
    {18, {"Contact", "detailUrl"}},
    {19, {"Session", "lastSyncTime"}},
    {20, {"GroupInfo", "stickMsgId"}},
    {21, {"Message", "arrivalEventSeqId"}},
    {21, {"Trash", "arrivalEventSeqId"}},
    {22, {"Message", "arrivalGateway"}},
    {22, {"Trash", "arrivalGateway"}},
};

const Additions kDirectoryAdditions = {
    {0, {"UserQuarid", "lastReplyEventSeqId lastTopicEventSeqId"}},
    {1, {"Domain", "defaultCardUrl"}},
    {5, {"UserQuarid", "deptVersion disturbVersion"}},
    {6, {"UserQuarid", "mailGroupVer"}},
    {7, {"UserQuarid", "lastInitialTime"}},
    {7, {"LVRXDNS", "pubKey type"}},
};

// Turns a closed file of today's schema into one of `version`.
void downgrade(const std::string& path, const Additions& additions, int version) {
  std::string script = "pragma synchronous = off; begin;" +
                       sqliteShell(path,
                                   "select 'drop index ' || name || ';' from sqlite_master where "
                                   "name like '%userOrder%' or sql like '% is not null'");
  // Older files order pages by an index without the time, have no checkpoint index, and index
  // their unread rows by session alone.
  for (int shard = 0; shard < TChatDb::kShardCount && &additions == &kChatAdditions; ++shard) {
    const std::string table = TChatDb::messageTable(shard);
    script += "drop index " + table + "_seq_time; drop index " + table +
              "_checkpoints; create index " + table + "_seq on " + table + "(sessionId, seqId);";
    script += "drop index " + table + "_counts; create index " + table + "_unread on " + table +
              "(sessionId) where readed is not 1;";
    for (const char* trigger : {"insert", "delete", "leave", "enter"})
      script += "drop trigger " + table + "_tally_" + trigger + ";";
    script += "drop trigger " + table + "_mentions_read;";
  }
  // Nor do they tally their counting rows, or keep what the mention lists read.
  if (&additions == &kChatAdditions) script += "drop table CountingRows; drop table MentionsRead;";
  for (auto added = additions.lower_bound(version); added != additions.end(); ++added) {
    const auto& [table, columns] = added->second;
    for (int shard = 0; shard < (table == "Message" ? TChatDb::kShardCount : 1); ++shard) {
      const std::string name = table == "Message" ? TChatDb::messageTable(shard) : table;
      for (const std::string& column : splitString(columns, ' ')) {
        script += "alter table " + name + " drop " + column + ";";
      }
    }
  }
  sqliteShell(path, script + "pragma user_version = " + std::to_string(version) + "; commit;");
}

using Schema = DbTest;

TEST_F(Schema, NewChatFile) {
  const std::string message =
      "|sessionId chatType from to msgId seqId msgType bodyType readed timestamp content fileFormat"
      " eventType aliveStatus status ackStatus priority deliveredToReceiver ext parentMsgId"
      " lastReplyMsgId lastReplyMsgTime replyCount unreadReplyCount atQuarids lastSyncTimestamp "
      "nickName arrivalEventSeqId arrivalGateway";
  std::string shards;
  for (int shard = 0; shard < 10; ++shard)
    shards += "Message" + std::to_string(shard) + message + "\n";

  EXPECT_EQ(
      chatSql(kColumns),
      "AnnouncedUpTo|sessionId parentMsgId mentions seqId\n"
      "BizCard|quarid name namePinyin avatar cardId content editable ext title org isDefault "
      "isOrg\n"
      "Contact|quarid type myQuarid cardContent myCardId pubKey isEmail status src "
      "latestCardContent ext name namePinyin avatar title org srcUrl cardEdited userOrder "
      "detailUrl\n"
      "CountingRows|sessionId level rowCount\n"
      "Department|deptName deptId deptOrder\n"
      "EarlyWithdrawal|sessionId msgId aliveStatus\n"
      "FetchedFirst|msgId\n"
      "GroupInfo|groupQuarid groupName groupNamePinyin avatar myQuarid maxNum currNum version "
      "creatorQuarid creatorCard groupCard agentPubKey sharedKey admins createTime ext groupType "
      "interactType memberTimestamp config chatType remarkName remarkNamePinYin stickMsgId\n"
      "GroupMember|groupQuarid memberQuarid cardContent amIadmin searchAbleContent ext status "
      "memberName memberNamePinYin remarkName remarkNamePinYin timestamp\n"
      "LogAction|type key body\nMentionsRead|sessionId rowId\n" +
          shards +
          "QURID_DOMAIN_EVENT|domain lastSeqId lastTopicEventSeqId\n"
          "Session|sessionId myQuarid chatType talkerQuarid title titlePinyin lastMsgId "
          "lastMsgTime unreadCount msgTableName status lastEventSeqId syncMethod myCardId ext "
          "draft stickMsgId groupAtMsgCount avatar lastSyncTime\n"
          "Topic|sessionId myQuarid proposerQuarid receiverQuarids ccQuarids title titlePinyin "
          "createTime unreadReplyCount replyCount status aliveStatus lastEventSeqId lastMsgTime "
          "lastMsgId content bodyType ext seqId readed sessionStatus draft msgTableName\n"
          "Trash" +
          message +
          "\nUnannounced|msgId sessionId\nUnreadClear|sessionId gateway eventSeqId"
          "\nUnreadParts|counted unread mentions clearedUpTo readUpTo");
  EXPECT_EQ(chatSql(kVersion + kIndexCount + "pragma journal_mode"), "22\n110\nwal");
}

TEST_F(Schema, NewDirectoryFile) {
  EXPECT_EQ(
      directorySql(kColumns),
      "DNSVER|domain ver\n"
      "Domain|domain contactSource friendlyDomain activationMode status contactWebSource "
      "defaultCardUrl\n"
      "EmailMerge|email version time ext\n"
      "LVRXDNS|quarid domain pubKey type\n"
      "PhoneContact|phoneNumber quarid name namePinyin avatar title org cardContent myCardId "
      "pubKey isEmail status src srcUrl latestCardContent cardEdited readed ext\n"
      "SMARTDNS|domain key url\n"
      "UserConfig|iKey iModule iValue\n"
      "UserQuarid|quarid pubkey contactVersion orgVersion source lastSeqId ext lastReplyEventSeqId "
      "lastTopicEventSeqId deptVersion disturbVersion mailGroupVer lastInitialTime\n"
      "Version|version");
  EXPECT_EQ(directorySql(kVersion + kIndexCount), "8\n4");
}

TEST_F(Schema, OldChatFilesAreUpgraded) {
  const std::string schema = chatSql(kColumns + kVersion + kIndexCount);
  const std::string seed =
      "insert into Session(sessionId, talkerQuarid, chatType, lastMsgTime, stickMsgId) values "
      "('idle', 'x', 1, 0, ''), ('used', 'G@x', 1, 5, '007');"
      "insert into GroupInfo(groupQuarid) values ('g@x');"
      "insert into Message9(msgId, bodyType, readed) values ('mail', 22, 0), ('text', 1, 0);"
      "insert into Message3(sessionId, \"from\", msgId, msgType, bodyType, readed, aliveStatus,"
      " parentMsgId) values ('me@x:bo@x', 'bo@x', 'top', 0, 1, 0, 0, null),"
      " ('me@x:bo@x', 'bo@x', 'reply', 0, 1, 0, 0, 'top'), ('me@x:bo@x', 'me@x', 'own', 0, 1, 0,"
      " 0, null);"
      "insert into Contact(quarid, src, status) values ('hidden', 1, 4097), ('org', 1, 0), ('own', "
      "0, 0);";
  // The tally of counting rows is made from the rows, the replies' only where the file has threads.
  const std::string data =
      "select (select count(*) from Session), (select group_concat(msgId || readed) from Message9),"
      " (select group_concat(quarid) from Contact), stickMsgId,"
      " (select group_concat(level || '=' || rowCount) from CountingRows) from GroupInfo";
  const struct {
    int version;
    std::string device;
    std::string data;
  } kCases[] = {
      {1, "win32", "1|text1|org|NULL|NULL"},
      {9, "android", "1|mail1,text1|org|007|NULL"},
      {12, "linux", "2|text1|org|007|NULL"},
      {13, "linux", "2|mail1,text1|org|007|NULL"},
      {14, "linux", "2|mail1,text1|org|007|NULL"},
      {16, "linux", "2|mail1,text1|org,own|007|NULL"},
      {19, "linux", "2|mail0,text0|org,own|007|=1,top=1"},
      {25, "linux", "2|mail0,text0|hidden,org,own|NULL|=1,top=1"},
  };
  for (const auto& old : kCases) {
    SCOPED_TRACE(old.version);
    const std::string address = std::to_string(old.version) + "@example.com";
    chatSql(seed, address);
    db.init(dir.path(), [device = old.device] { return device; });
    downgrade(chatPath(address), kChatAdditions, old.version);
    EXPECT_EQ(chatSql(kColumns + kVersion + kIndexCount, address), schema);
    EXPECT_EQ(chatSql(data, address), old.data);
  }
}

TEST_F(Schema, OldDirectoryFilesAreUpgraded) {
  const std::string schema = directorySql(kColumns + kVersion);
  const std::pair<int, std::string> kCases[] = {
      {0, "0|0|0|0|0"}, {1, "0|0|0|0|0"}, {2, "0|0|0|0|0"}, {3, "1|1|0|0|0"}, {5, "1|1|7|0|0"},
      {6, "1|1|7|7|0"}, {7, "1|1|7|7|0"}, {9, "1|1|7|7|7"}, {-1, "1|1|7|7|7"}};
  for (const auto& [version, data] : kCases) {
    SCOPED_TRACE(version);
    LVRXDBImpl::destroyInstance();
    directorySql(
        "replace into UserQuarid(quarid, contactVersion, orgVersion, lastInitialTime) values ('a', "
        "7, 7, 7);"
        "replace into Domain(domain) values ('x'); replace into Version values (3); drop table "
        "EmailMerge;");
    downgrade(dir.file("quarid.db"), version < 0 ? Additions() : kDirectoryAdditions, version);
    restart();
    EXPECT_EQ(directorySql(kColumns + kVersion), schema);
    EXPECT_EQ(directorySql("select (select count(*) from Domain), (select count(*) from Version),"
                           " contactVersion, orgVersion, lastInitialTime from UserQuarid"),
              data);
  }
}

TEST_F(Schema, AnUpgradeThatRunsOutOfSpaceChangesNothingAndIsTriedAgain) {
  chatSql("insert into Contact(quarid, src, cardContent) values ('org', 1, zeroblob(1000000))");
  restart();
  downgrade(chatPath(), kChatAdditions, 13);
  const std::string before = sqliteShell(chatPath(), kColumns + kVersion);
  {
    const FileSizeLimit limit(200'000);
    EXPECT_EQ(db.getChatDb(kMe), nullptr);
  }
  EXPECT_EQ(sqliteShell(chatPath(), kColumns + kVersion), before);
  EXPECT_EQ(chatSql(kVersion + "select quarid from Contact"), "22\norg");
}

TEST_F(Schema, OnlyASoundAddressGetsAFile) {
  const TempDir root;
  std::filesystem::create_directories(root.file("data/lvrx_a@b"));
  db.init(root.file("data"));
  for (const std::string& address : std::vector<std::string>{
           "", "nobody", "a@b/../../evil", "a@b\\c", "a@\nb", std::string("a@c\0d", 5)}) {
    EXPECT_EQ(db.userDb.getDb(address), nullptr) << address;
    const auto message = std::make_shared<TMessage>();
    message->sessionId = address + ":peer@example.com";
    EXPECT_FALSE(db.saveMessage(message) || db.saveMessageList({message})) << address;
  }
  EXPECT_EQ(db.getChatDb(" Me@Example.com\t"), db.getChatDb(kMe));
  db.userDb.setAccountCheck(
      [](const std::string& address) { return address == "own@example.com"; });
  EXPECT_EQ(db.userDb.getDb("stranger@example.com"), nullptr);
  EXPECT_NE(db.userDb.getDb(" Own@example.com"), nullptr);
  db.userDb.clearDb();
  EXPECT_NE(db.getChatDb(kMe), nullptr) << "a database on disk opens";
  db.userDb.setAccountCheck({});

  LVRXDBImpl::destroyInstance();
  EXPECT_EQ(db.getDbHandle(kMe), nullptr);
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root.path())) {
    if (entry.is_regular_file()) files.insert(entry.path().lexically_relative(root.path()));
  }
  EXPECT_THAT(files, testing::ElementsAre("data/lvrx_me@example.com.db",
                                          "data/lvrx_own@example.com.db", "data/quarid.db"));
}

}  // namespace
}  // namespace lvrx::test
