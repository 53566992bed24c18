#pragma once

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "chat/db/messagecolumn.h"
#include "chat/model/enums.h"
#include "chat/model/fwd.h"
#include "tdb/cqzdbbase.h"

namespace lvrx {

// The chat database of one own address: its file and schema, the message rows as all tables see
// them, and the Session table. The other tables' operations are the facade's.
class TChatDb final : public sqlitedb::CQZDBBase {
 public:
  static constexpr int kVersion = 22;
  static constexpr int kShardCount = 10;

  // What the database needs from its owner. Either may be empty.
  struct Environment {
    std::function<std::string()> deviceType;
    sqlitedb::CSqliteDB::CorruptCallback onCorrupt;
  };

  // A closed database: every operation fails.
  TChatDb() = default;
  // Opens, upgrades and completes the file. `getHandle` is null when that failed.
  TChatDb(const std::string& path, const std::string& myQuarid, Environment environment);
  ~TChatDb() override;

  // For whoever keeps a copy of the rows: `listener` runs, outside this database's lock, each time
  // the file was emptied because of damage; at once if that happened while there was no listener.
  void setResetListener(std::function<void()> listener);
  // `listener` runs first in the destructor, while the database can still be used.
  void setCloseListener(std::function<void()> listener);

  // Messages are spread over the tables "Message0" to "Message9" by their session id's bytes.
  static int getMessageTableIndex(std::string_view sessionId);
  static std::string messageTable(int shard);
  static std::string messageTable(std::string_view sessionId);

  // `row` comes from "select *" on a message table.
  static MessagePtr readMessageRow(const sqlitedb::Row& row);
  // Both leave out optional columns whose field is empty, so that these stay NULL in a new row and
  // unchanged in a stored one. Only a selected `lastReplyMsgTime` is written also when it is 0.
  static sqlitedb::ColumnMap messageToColumns(const TMessage& message);
  static sqlitedb::ColumnMap messageToSelectedColumns(const TMessage& message,
                                                      const std::set<MessageColumn>& selected);

  // Both give false, with `out` untouched, for no row or a failure.
  bool queryOneMessage(const sqlitedb::Sql& query, MessagePtr& out);
  // Puts the rows in front of what `out` holds, in the reverse of the query's order.
  bool queryMessageList(const sqlitedb::Sql& query, MessageList& out);

  // The UNION ALL of "select `what` from" each message table, each followed by `condition`, whose
  // placeholder, if any, is written "?1".
  static sqlitedb::Sql selectFromAllShards(std::string_view what, const sqlitedb::Sql& condition);

  // As the operations of these names in `MessageTables`.
  MessagePtr getMessage(std::string_view sessionId, std::string_view msgId);
  // The same row with an empty content, which is not read: it can be tens of megabytes.
  MessagePtr getMessageWithoutContent(std::string_view sessionId, std::string_view msgId);
  bool getLastMessage(std::string_view sessionId, MessagePtr& out, bool includeAll,
                      std::string_view parentId, bool bySeqId, bool withMentions,
                      bool includeNotices);
  // The live top-level message with the greatest timestamp, or null.
  MessagePtr getNewestMessage(std::string_view sessionId, bool includeNotices);

  // Replaces the rows in one transaction, skipping null, unloaded and nameless sessions, and sets
  // each record's `msgTableName`; with `fillLastMsg` also its last message, when it has one. False
  // for an empty list.
  bool saveSessionList(const SessionList& sessions, bool fillLastMsg);
  // Writes the entries that name a column. False when none does; true also for an unknown session.
  bool updateSession(std::string_view sessionId, const std::map<std::string, std::string>& columns);
  // Makes `message` its session's last. False when the session has no row.
  bool updateSessionLastMsgProperties(const MessagePtr& message);
  // Makes the newest live top-level message the last. False, with nothing changed, without one.
  bool refreshSessionLastMsg(std::string_view sessionId);
  bool deleteSession(std::string_view sessionId);

  // Sessions come with what their contact or group adds; those of other chat types never come.
  //
  // Appends the one-to-one sessions, then each kind of group newest first. A
  // positive `filter` keeps the archived ones. True also for none.
  bool getSessions(std::string_view myQuarid, SessionList& out, ArchiveStatus filter);
  SessionPtr getSession(std::string_view sessionId);
  // Over the sessions that are not muted.
  int getTotalUnreadCount(std::string_view myQuarid);

  // How many of the session's rows count (`unread::counts`) at a level: its top-level rows without
  // mentions for an empty `parentId`, else the replies to `parentId`. The file keeps this tally
  // itself, by triggers in the statement that writes a row, so that reading it walks no rows. None
  // on failure.
  std::optional<int64_t> countingRows(std::string_view sessionId, std::string_view parentId);

 private:
  bool createTable() override;
  bool onUpgrade(int oldVersion, int newVersion) override;
  // The tally of `countingRows` and the triggers that keep it. A file that lacks any of them, as
  // one written before there was a tally, gets them all and a tally counted from its rows, in the
  // transaction of `createTable`.
  bool createTally();
  // Recounts every session, topic and thread from the tally, in the transaction of `createTable`:
  // a file that an older release wrote, or that a crash left between a row's write and its
  // recount, may hold counts that its rows do not. A count that holds is left unwritten.
  bool recountAll();
  static sqlitedb::ColumnMap sessionToColumns(const TSession& session);
  bool saveSession(TSession& session, bool fillLastMsg);
  void onReset(const std::string& myQuarid);

  Environment environment_;
  std::function<void()> resetListener_;
  std::function<void()> closeListener_;
  bool resetUnreported_ = false;
};

}  // namespace lvrx
