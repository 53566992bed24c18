#include "chat/db/tchatdb.h"
#include "common/text.h"
#include "tlog/log.h"

// These statements are the file format. Rows are read by position, so a new column goes to the end
// of its table, here and in an upgrade step.
namespace lvrx {
namespace {

constexpr const char* kMessageColumns =
    "(sessionId text COLLATE NOCASE,chatType int,'from' text COLLATE NOCASE,"
    "'to' text COLLATE NOCASE,msgId text NOT NULL UNIQUE,seqId int,msgType int,bodyType int,"
    "readed int,timestamp INT8,content text,fileFormat text,eventType int,aliveStatus int,"
    "status int,ackStatus int,priority int,deliveredToReceiver int,ext text,parentMsgId text,"
    "lastReplyMsgId text,lastReplyMsgTime INT8,replyCount int,unreadReplyCount int,"
    "atQuarids text,lastSyncTimestamp INT8 default 0,nickName text,arrivalEventSeqId INT8,"
    "arrivalGateway text,primary key (msgId));";

// "%d" stands for the shard. All but the first keep pages and counts quick in long sessions. The
// page order is seqId, timestamp and rowid, so equal numbers need no sort; the indexes of older
// files that lack the timestamp are dropped. The checkpoints' own index finds them among any number
// of local messages; its condition is that of `isCheckpoint`, word for word.
constexpr const char* kMessageIndexes[] = {
    "create INDEX if not exists Message%d_index on Message%d('sessionId' asc, 'msgId' asc,"
    "'seqId' asc,'msgType' asc,'from' asc,'to' ASC)",
    "create index if not exists Message%d_time on Message%d(sessionId, timestamp)",
    "drop index if exists Message%d_seq",
    "create index if not exists Message%d_seq_time on Message%d(sessionId, seqId, timestamp)",
    "drop index if exists Message%d_replies",
    "create index if not exists Message%d_reply_seq on Message%d(parentMsgId, sessionId, seqId,"
    " timestamp) where parentMsgId is not null",
    "create index if not exists Message%d_reply_time on Message%d(parentMsgId, sessionId,"
    " timestamp) where parentMsgId is not null",
    "create index if not exists Message%d_mentions on Message%d(sessionId, aliveStatus)"
    " where atQuarids is not null",
    "drop index if exists Message%d_mention_seq",
    "create index if not exists Message%d_mention_seq_time on Message%d(sessionId, seqId,"
    " timestamp) where atQuarids is not null",
    "create index if not exists Message%d_checkpoints on Message%d(sessionId, seqId)"
    " where seqId % 1000 = 0",
    "create index if not exists Message%d_trash on Message%d(timestamp) where aliveStatus = 3",
    // The unread rows, with every column that decides whether a row counts: a recount walks the
    // index alone. The mentions come right after the state, so that the rows with mentions and
    // those without are ranges apart, and counting one does not walk the other.
    "drop index if exists Message%d_unread",
    "drop index if exists Message%d_counting",
    "create index if not exists Message%d_counts on Message%d(sessionId, parentMsgId,"
    " aliveStatus, atQuarids, bodyType, msgType, \"from\", readed) where readed is not 1",
    // A row that goes takes its mention list's read mark with it, so that a row given its rowid
    // later is not taken for one that the list read.
    "create trigger if not exists Message%d_mentions_read after delete on Message%d"
    " when OLD.atQuarids is not null begin delete from MentionsRead"
    " where sessionId = OLD.sessionId and rowId = OLD.rowid; end",
};

constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS Session( sessionId text NOT NULL COLLATE NOCASE,"
    " myQuarid text NOT NULL default ' ' COLLATE NOCASE, chatType int,"
    " talkerQuarid text NOT NULL default ' ' COLLATE NOCASE, title text, titlePinyin text,"
    " lastMsgId text, lastMsgTime INT8, unreadCount int, msgTableName text, status int,"
    " lastEventSeqId int, syncMethod int, myCardId int, ext text, draft text, stickMsgId text,"
    " groupAtMsgCount int default 0, avatar text, lastSyncTime int8 default 0,"
    "PRIMARY KEY(sessionId))",

    "CREATE INDEX if not exists Session_index ON Session( 'sessionId' ASC, 'chatType' asc,"
    " 'myQuarid' asc, 'lastMsgId' asc, 'talkerQuarid' asc)",

    "CREATE TABLE IF NOT EXISTS Topic( sessionId text NOT NULL COLLATE NOCASE,"
    " myQuarid text NOT NULL default '' COLLATE NOCASE,"
    " proposerQuarid text NOT NULL default '' COLLATE NOCASE,"
    " receiverQuarids text NOT NULL default '' COLLATE NOCASE,"
    " ccQuarids text NOT NULL default '' COLLATE NOCASE, title text, titlePinyin text,"
    " createTime INT8, unreadReplyCount int, replyCount int, status int, aliveStatus int,"
    " lastEventSeqId int, lastMsgTime INT8, lastMsgId text, content text, bodyType int, ext text,"
    " seqId INT8, readed int default 0, sessionStatus int default 1, draft text,"
    " msgTableName text, PRIMARY KEY(sessionId))",

    "CREATE TABLE IF NOT EXISTS Contact( quarid text not null collate nocase, type int,"
    " myQuarid text collate nocase, cardContent text, myCardId int, pubKey text, isEmail int,"
    " status int, src int, latestCardContent text, ext text, name text, namePinyin text,"
    " avatar text, title text, org text, srcUrl text, cardEdited int, userOrder int,"
    " detailUrl text, primary key(quarid,myQuarid))",

    "create index if not exists Contact_index on Contact('quarid','myQuarid')",

    "create index if not exists Contact_org_index on Contact('org')",

    "create index if not exists Contact_userOrder_index on Contact('userOrder' asc)",

    "CREATE TABLE IF NOT EXISTS GroupInfo( groupQuarid text not null COLLATE NOCASE PRIMARY KEY,"
    " groupName text, groupNamePinyin text, avatar text, myQuarid text collate nocase,"
    " maxNum int default 0, currNum int, version int, creatorQuarid text collate nocase,"
    " creatorCard text, groupCard text, agentPubKey text, sharedKey text, admins text,"
    " createTime INT8, ext text, groupType int, interactType int, memberTimestamp INT8,"
    " config text, chatType int8,remarkName text,remarkNamePinYin text,stickMsgId text);",

    "CREATE INDEX if not exists GroupInfo_index ON GroupInfo('groupQuarid' ASC,"
    "'creatorQuarid' ASC,'myQuarid' ASC, 'version' asc);",

    "CREATE TABLE IF NOT EXISTS GroupMember( groupQuarid text not null COLLATE NOCASE,"
    " memberQuarid text not null COLLATE NOCASE, cardContent text, amIadmin int,"
    " searchAbleContent text, ext text, status int default 0, memberName text,"
    " memberNamePinYin text, remarkName text, remarkNamePinYin text, timestamp INT8,"
    " PRIMARY KEY(groupQuarid, memberQuarid));",

    "CREATE INDEX if not exists GroupMember_index ON GroupMember('groupQuarid' ASC,"
    "'memberQuarid' ASC);",

    "CREATE TABLE IF NOT EXISTS BizCard( quarid text not null COLLATE NOCASE, name text,"
    " namePinyin text, avatar text, cardId integer PRIMARY KEY autoincrement, content text,"
    " editable int, ext text, title text, org text, isDefault int, isOrg int);",

    "CREATE INDEX if not exists BizCard_index ON BizCard('quarid' ASC, 'cardId' asc);",

    "CREATE TABLE IF NOT EXISTS LogAction( type int, key text not null, body text,"
    " PRIMARY KEY(key));",

    // Messages stored before the app was handed the event that announces them. What a process
    // leaves here when it ends, the next one announces.
    "CREATE TABLE IF NOT EXISTS Unannounced( msgId text NOT NULL COLLATE NOCASE PRIMARY KEY,"
    " sessionId text NOT NULL COLLATE NOCASE);",

    // For each view of a session whose rows were removed, as a leave removes a group's, the highest
    // number of them: this device has announced those, and a page that brings them back does not
    // again. A view (top level or a thread, with or without mentions) is numbered on its own;
    // parentMsgId is '' for the top level.
    "CREATE TABLE IF NOT EXISTS AnnouncedUpTo( sessionId text NOT NULL COLLATE NOCASE,"
    " parentMsgId text NOT NULL COLLATE NOCASE, mentions int NOT NULL, seqId int8 NOT NULL,"
    " PRIMARY KEY (sessionId, parentMsgId, mentions));",

    // The newest clear of each session's count heard here, by the gateway that numbered its event:
    // a message that comes later by an event that the clear covers, as a pull's does, is read.
    "CREATE TABLE IF NOT EXISTS UnreadClear( sessionId text NOT NULL COLLATE NOCASE,"
    " gateway text NOT NULL COLLATE NOCASE, eventSeqId int8 NOT NULL,"
    " PRIMARY KEY (sessionId, gateway));",

    // What a count holds besides its rows that count, by what it counts (a session's id, or a
    // parent's msgId for its thread): the part of the server's counts that no stored row stands for
    // (messages not stored here), the rowid up to which a clear covered the rows with mentions,
    // which keep their read mark for the mention list and leave the session's count once cleared,
    // and the newest rowid of the session's table when the last clear of its count was made.
    "CREATE TABLE IF NOT EXISTS UnreadParts( counted text NOT NULL COLLATE NOCASE PRIMARY KEY,"
    " unread int8 NOT NULL DEFAULT 0, mentions int8 NOT NULL DEFAULT 0,"
    " clearedUpTo int8 NOT NULL DEFAULT 0, readUpTo int8 NOT NULL DEFAULT 0);",

    // The rows with mentions that their list read here: they still count in their session, whose
    // clear alone takes them out, as the list's read mark is its own. A row stored read, as history
    // or while its session was on the screen, is not among them and counts nowhere.
    // A row is kept by its rowid, and its entry goes with it (`Message%d_mentions_read`): a row
    // stored later may take the rowid over.
    "CREATE TABLE IF NOT EXISTS MentionsRead( sessionId text NOT NULL COLLATE NOCASE,"
    " rowId int8 NOT NULL, PRIMARY KEY (sessionId, rowId)) WITHOUT ROWID;",

    // Messages that a fetch stored first, as history, and that no push or pull has brought since:
    // when one does, the message counts as unread after all. A note that outlives a complete pull
    // of every gateway is let go: its event will not come.
    "CREATE TABLE IF NOT EXISTS FetchedFirst( msgId text NOT NULL COLLATE NOCASE PRIMARY KEY);",

    // A revoke, burn or delete that came before its message, which takes that state when it is
    // stored: events of one message may reach a device in another order than they were sent.
    "CREATE TABLE IF NOT EXISTS EarlyWithdrawal( sessionId text NOT NULL COLLATE NOCASE,"
    " msgId text NOT NULL COLLATE NOCASE, aliveStatus int NOT NULL,"
    " PRIMARY KEY (sessionId, msgId));",

    "create INDEX if not exists Trash_index on Trash('sessionId' asc, 'msgId' asc,'seqId' asc,"
    "'msgType' asc,'from' asc,'to' ASC)",

    "CREATE TABLE IF NOT EXISTS QURID_DOMAIN_EVENT (domain text COLLATE NOCASE,"
    "lastSeqId INT8 default 0,lastTopicEventSeqId int8 default 0,primary key (domain));",

    "CREATE TABLE IF NOT EXISTS Department (deptName text,deptId text,deptOrder int,"
    "primary key (deptId));",

    "create INDEX if not exists Department_order_index on Department('deptOrder' asc)",

    "create INDEX if not exists Department_name_index on Department('deptName' asc)",
};

}  // namespace

bool TChatDb::createTable() {
  const auto createMessageTable = [&](const std::string& name) {
    return execSchemaSql("CREATE TABLE IF NOT EXISTS " + name + " " + kMessageColumns);
  };
  for (int shard = 0; shard < kShardCount; ++shard) {
    if (!createMessageTable(messageTable(shard))) return false;
    for (const char* index : kMessageIndexes) {
      if (!execSchemaSql(replaceAll(index, "%d", std::to_string(shard)))) return false;
    }
    LOG_INFO << sqlitedb::kLogPrefix << "create table Message:" << shard;
  }
  // A message in the trash keeps its row and changes its `aliveStatus`; `Trash` keeps only the
  // sessionId, msgId and aliveStatus of those that were revoked or burned, for their restore.
  // Older releases copied whole rows there while they listed the trash, and a crash left them,
  // texts included, also of messages burned or deleted since.
  // Older files declared the text columns below "string", whose numeric affinity stores "007" as 7.
  if (!createMessageTable("Trash") ||
      !execSchemaSql("delete from Trash where coalesce(aliveStatus, 0) not in (1, 2)") ||
      !std::ranges::all_of(kSchema, [&](const char* sql) { return execSchemaSql(sql); }) ||
      !declareAsText("Session", {"draft", "stickMsgId"}) ||
      !declareAsText("GroupInfo", {"stickMsgId"}) || !createTally()) {
    return false;
  }
  // Counts that stay wrong are no reason to refuse the file: the next write of a row recounts.
  if (!recountAll()) LOG_WARNING << sqlitedb::kLogPrefix << "counts not recounted on opening";
  return true;
}

}  // namespace lvrx
