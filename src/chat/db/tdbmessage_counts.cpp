/*
 * Keeps and reads what the unread counts rest on: read marks, checkpoints, clears, and the notes
 * of messages that a fetch stored before their event. The queries combine MessageFilter with
 * conditions from unread::, so the methods share one rule of what counts. markMessagesRead,
 * clearUnread and countHistoryInCount change read marks, each under the database's lock and in one
 * transaction with the recount. Notes in FetchedFirst end through takeFetchedFirst,
 * forgetFetchedFirst or countHistoryInCount. clearUnread writes UnreadClear, which clearedBefore
 * and countStoredRead consult.
 */
#include "chat/db/messagefilter.h"
#include "chat/db/tdbmessage.h"
#include "chat/db/unreadrule.h"
#include "chat/model/tmessage.h"
#include "common/ids.h"

namespace lvrx {
namespace {

using sqlitedb::Row;
using sqlitedb::Sql;

// Word for word the condition of the partial index on unread messages.
constexpr std::string_view kUnread = "readed is not 1";

// A message id is unique in its account, so the parent's id alone finds the replies.
Sql repliesOf(std::string_view sessionId, std::string_view parentId) {
  // The fragment ends with a complete condition, so a caller can append either a further "and" or
  // a "group by".
  return "from " + TChatDb::messageTable(sessionId) + Sql("where parentMsgId = ? and", parentId) +
         inState(AliveStatus::Live);
}

// Sets no state or read condition. getCheckpointSeqIds relies on that to list checkpoints in any
// state; the other two callers add their own conditions.
MessageFilter checkpoints(std::string_view sessionId, std::string_view parentId,
                          bool withMentions) {
  return MessageFilter(sessionId).under(parentId).mentions(withMentions).where(isCheckpoint());
}

// The top-level messages of a session that count as unread.
MessageFilter countingMessages(std::string_view sessionId) {
  MessageFilter filter(sessionId);
  // unread::counting adds its conditions to the filter it is given, so `filter` itself carries
  // them when it is returned.
  unread::counting(filter.topLevel(), sessionId);
  return filter;
}

}  // namespace

int MessageTables::getReplyCount(std::string_view sessionId, std::string_view parentId) {
  return chatDbOfSession(sessionId).getSqlCount(repliesOf(sessionId, parentId) +
                                                Sql("and bodyType <> ?", BodyType::Notice));
}

bool MessageTables::getReplyCountBySender(std::string_view sessionId, std::string_view parentId,
                                          std::map<std::string, int>& out) {
  // Column 1 is the sender, quoted because `from` is an SQL keyword. Only senders that have
  // replies are written: if `out` holds A=5 and the rows are two replies by B, it ends as A=5,
  // B=2.
  return chatDbOfSession(sessionId).forEachRow(
      R"(select "from", count(*))" + repliesOf(sessionId, parentId) + "group by 1",
      [&](const Row& row) { out[row.getText(0)] = row.getInt(1); });
}

int MessageTables::countMentionMessages(std::string_view sessionId) {
  return countMentionRows(chatDbOfSession(sessionId), sessionId);
}

int MessageTables::countReadMentionMessages(std::string_view sessionId) {
  return countMentionRows(chatDbOfSession(sessionId), sessionId, /*read=*/true);
}

// The three ways of ending depend on the view that was read: the top level or its mentions, the
// topic of a topic session, or an ordinary thread.
bool MessageTables::markMessagesRead(std::string_view sessionId, std::string_view parentId,
                                     bool withMentions) {
  MessageFilter filter(sessionId);
  filter.under(parentId).mentions(withMentions).where(kUnread);
  TChatDb& db = chatDbOfSession(sessionId);
  const auto guard = db.lock();
  auto transaction = db.beginTransaction();
  // This has to run before the update below. The filter selects unread rows, so once they are
  // marked read it would find none to record.
  if (parentId.empty() && withMentions &&
      !db.execSql("insert or ignore into MentionsRead (sessionId, rowId) " +
                  filter.select("sessionId, rowid"))) {
    return false;
  }
  if (!db.execSql(filter.update({{"readed", true}}))) return false;
  // A topic's part goes with its clear (`clearTopicUnreadCount`), a thread's with its reading.
  bool recounted = false;
  if (parentId.empty()) {
    // withMentions decides which part of the server's count ends. The `covered` condition is left
    // at its default "1", which holds for every row.
    recounted = endServerPart(sessionId, withMentions);
  } else if (isTopicSessionId(sessionId) && parentId == sessionPeer(sessionId)) {
    recounted = recountThread(sessionId, parentId);
  } else {
    // The empty UnreadParts sets everything kept for the thread to zero. setUnreadParts recounts
    // as well, so recountThread is not called here.
    recounted = setUnreadParts(sessionId, {}, parentId);
  }
  return recounted && transaction.commit();
}

bool MessageTables::getCheckpointSeqIds(std::string_view sessionId, int64_t lowest, int64_t highest,
                                        std::string_view parentId, bool withMentions,
                                        std::vector<int64_t>& out) {
  MessageFilter filter = checkpoints(sessionId, parentId, withMentions);
  // Both bounds belong to the range: 1500 to 4000 gives 2000, 3000 and 4000.
  filter.where({"seqId between ? and ?", lowest, highest});
  return chatDbOfSession(sessionId).queryList(
      filter.select("seqId", "order by seqId"), [](const Row& row) { return row.getInt64(0); },
      out);
}

int MessageTables::countWithdrawnUnread(std::string_view sessionId) {
  MessageFilter filter(sessionId);
  unread::withdrawnUnread(filter.topLevel(), sessionId);
  return chatDbOfSession(sessionId).queryValue<int>(filter.select("count(*)")).value_or(0);
}

int MessageTables::countStoredRead(std::string_view sessionId) {
  TChatDb& db = chatDbOfSession(sessionId);
  // Held across both reads, so that readUpTo still fits the rows when they are counted.
  const auto guard = db.lock();
  const std::string table = TChatDb::messageTable(sessionId);
  // 0 means that no clear has left a mark, and then the whole table is read. The table is a shard
  // that sessions share, which is why the query also tests sessionId.
  const int64_t readUpTo = unreadParts(sessionId).readUpTo;
  // What was stored since the last clear is walked by rowid, not the session's whole history.
  const Sql rows = readUpTo > 0
                       ? Sql("from " + table + " not indexed where rowid > ? and", readUpTo)
                       : Sql("from " + table + " where");
  // A row without an event number is taken as 0 and so is covered by any clear kept for its
  // gateway. With a clear kept at 40, a row of event 35 or 40 is covered and one of event 41 is
  // not.
  const Sql coveredByKeptClear(
      "exists (select 1 from UnreadClear where sessionId = ? and gateway = " + table +
          ".arrivalGateway and eventSeqId >= coalesce(" + table + ".arrivalEventSeqId, 0))",
      sessionId);
  // An event brought it, after the last clear here and past every clear heard of its gateway; a
  // fetch's history has no event, and one stored first waits for its own (countHistoryInCount).
  const Sql query =
      "select count(*)" + rows + Sql("sessionId = ? and parentMsgId is null and", sessionId) +
      unread::countingOnceUnreadCondition(sessionOwner(sessionId)) +
      "and readed = 1 and arrivalGateway is not null" +
      "and msgId not in (select msgId from FetchedFirst) and not" + coveredByKeptClear;
  return db.queryValue<int>(query).value_or(0);
}

std::vector<std::string> MessageTables::countingMsgIds(std::string_view sessionId) {
  std::vector<std::string> msgIds;
  chatDbOfSession(sessionId).queryList(
      countingMessages(sessionId).select("msgId"), [](const Row& row) { return row.getText(0); },
      msgIds);
  return msgIds;
}

// The messages may belong to several accounts, so writeByAccount sorts them by session owner.
// Noting a message twice changes nothing.
bool MessageTables::noteFetchedFirst(const MessageList& messages) {
  return writeByAccount(
      messages, [](const TMessage& message) { return sessionOwner(message.sessionId); },
      [](TChatDb& db, const TMessage& message) {
        return db.execSql({"insert or ignore into FetchedFirst (msgId) values (?)", message.msgId});
      });
}

bool MessageTables::takeFetchedFirst(const TMessage& message) {
  TChatDb& db = chatDbOfSession(message.sessionId);
  // Makes the look and the delete one step, so that two callers cannot both get true for the same
  // note.
  const auto guard = db.lock();
  // The test is whether a row was found, not the value in it. If the delete fails the answer is
  // false and the note stays.
  return db.queryValue<int>({"select 1 from FetchedFirst where msgId = ?", message.msgId}) &&
         db.execSql({"delete from FetchedFirst where msgId = ?", message.msgId});
}

std::vector<std::string> MessageTables::fetchedFirstIds(std::string_view myQuarid) {
  std::vector<std::string> msgIds;
  chatDb(myQuarid).queryList(
      "select msgId from FetchedFirst", [](const Row& row) { return row.getText(0); }, msgIds);
  return msgIds;
}

bool MessageTables::forgetFetchedFirst(std::string_view myQuarid,
                                       const std::vector<std::string>& msgIds) {
  TChatDb& db = chatDb(myQuarid);
  // The batches commit together, so a failure in a later one does not leave the notes half
  // removed.
  auto transaction = db.beginTransaction();
  for (const Sql& batch : sqlitedb::inBatches(msgIds)) {
    if (!db.execSql("delete from FetchedFirst where msgId in" + batch)) return false;
  }
  return transaction.commit();
}

void MessageTables::getLastReadCheckpointMsgId(std::string_view sessionId, std::string& msgId,
                                               std::string_view parentId, bool withMentions) {
  // The highest seqId wins, even with unread checkpoints below it. If 1000 is read, 2000 unread
  // and 3000 the account's own, the answer is the id of 3000.
  MessageFilter filter = checkpoints(sessionId, parentId, withMentions);
  // The account's own messages are read wherever they were written.
  filter.live().where(Sql("(readed = 1 or not") + unread::notOwn(sessionOwner(sessionId)) + ")");
  msgId = chatDbOfSession(sessionId)
              .queryValue<std::string>(filter.select("msgId", "order by seqId desc limit 1"))
              .value_or(msgId);
}

std::set<std::string> MessageTables::countingMsgIdsOfAccount(std::string_view myQuarid) {
  Sql query;
  // Every shard is read in one statement. "union all" does not look for duplicates; the set built
  // at the end would drop them.
  for (int shard = 0; shard < TChatDb::kShardCount; ++shard) {
    if (shard > 0) query += "union all";
    query += Sql("select msgId from " + TChatDb::messageTable(shard)) +
             "where parentMsgId is null and" + unread::countingCondition(myQuarid);
  }
  std::vector<std::string> msgIds;
  chatDb(myQuarid).queryList(
      query, [](const Row& row) { return row.getText(0); }, msgIds);
  return {msgIds.begin(), msgIds.end()};
}

// Moves part of the server's count into rows without changing the total. If the server's part is 5
// and three history messages qualify, those three become unread and the part falls to 2.
std::vector<std::string> MessageTables::countHistoryInCount(std::string_view sessionId) {
  TChatDb& db = chatDbOfSession(sessionId);
  const auto guard = db.lock();
  UnreadParts parts = unreadParts(sessionId);
  // Without a server's part there is nothing for history rows to stand for, and the value also
  // serves as the query's limit below.
  if (parts.unread <= 0) return {};
  // Rows that came back keep no event of their own: one that an event brought again was stored as
  // it came, read only if it did not count.
  const Sql cameBack(
      "arrivalGateway is null and seqId <= coalesce((select seqId from AnnouncedUpTo"
      " where sessionId = ? and parentMsgId = '' and mentions = (atQuarids is not null)), 0)",
      sessionId);
  MessageFilter history(sessionId);
  // A row must carry a FetchedFirst note or have come back. For the latter, its seqId is compared
  // with the announced number of its own view, with or without mentions; where none is kept, 0 is
  // used.
  unread::countingOnceUnread(history.topLevel(), sessionId)
      .where("readed = 1")
      .where("(msgId in (select msgId from FetchedFirst) or" + cameBack + ")");
  std::vector<std::string> msgIds;
  db.queryList(
      history.select("msgId", {"order by seqId desc, timestamp desc limit ?", parts.unread}),
      [](const Row& row) { return row.getText(0); }, msgIds);
  if (msgIds.empty()) return {};
  MessageFilter chosen(sessionId);
  chosen.where("msgId in" + Sql::list(msgIds));
  // The rows stand for that much of the server's part now.
  parts.unread -= std::ssize(msgIds);
  // The marks, the notes and the lowered part must change together, or messages would be counted
  // twice or not at all. Ids are returned only after the commit, so on failure the caller hears of
  // none.
  auto transaction = db.beginTransaction();
  if (db.execSql(chosen.update({{"readed", false}})) &&
      db.execSql("delete from FetchedFirst where msgId in" + Sql::list(msgIds)) &&
      setUnreadParts(sessionId, parts) && transaction.commit()) {
    return msgIds;
  }
  return {};
}

bool MessageTables::clearUnread(std::string_view sessionId, const unread::ClearEvent& clear) {
  TChatDb& db = chatDbOfSession(sessionId);
  const auto guard = db.lock();
  auto transaction = db.beginTransaction();
  // The same condition picks the rows to mark and tells endServerPart what the clear covered, so
  // the two cannot disagree.
  const Sql covered = unread::coveredByClear(clear);
  MessageFilter cleared(sessionId);
  // Rows with mentions keep their unread mark; they leave the session's count through clearedUpTo
  // instead.
  cleared.topLevel().mentions(false).where(kUnread).where(covered);
  if (!db.execSql(cleared.update({{"readed", true}}))) return false;
  // Only a clear with a gateway and a positive event number can be compared with later messages,
  // so only such a clear is kept. The higher number stays: after 40, a late clear of 35 leaves 40.
  if (clear.eventSeqId > 0 && !clear.gateway.empty() &&
      !db.execSql({"insert into UnreadClear(sessionId, gateway, eventSeqId) values (?, ?, ?)"
                   " on conflict (sessionId, gateway) do update"
                   " set eventSeqId = max(eventSeqId, excluded.eventSeqId)",
                   sessionId, clear.gateway, clear.eventSeqId})) {
    return false;
  }
  // Comes before the delete below, which reads clearedUpTo back and needs the value that includes
  // this clear.
  if (!endServerPart(sessionId, /*mentions=*/false, covered)) return false;
  // The rows with mentions that the clear covered have left the session's count.
  return db.execSql({"delete from MentionsRead where sessionId = ? and rowId <= ?", sessionId,
                     unreadParts(sessionId).clearedUpTo}) &&
         transaction.commit();
}

bool MessageTables::clearedBefore(const TMessage& message) {
  // A message that is not clearable is never covered, whatever clears are kept. For others the
  // clear must be of the same gateway, and an equal event number counts as covered.
  if (!unread::clearable(message)) return false;
  return chatDbOfSession(message.sessionId)
      .hasRows({"select 1 from UnreadClear where sessionId = ? and gateway = ? and eventSeqId >= ?",
                message.sessionId, message.arrivalGateway, message.arrivalEventSeqId});
}

int MessageTables::countUnreadCheckpoints(std::string_view sessionId, std::string_view parentId,
                                          bool withMentions) {
  MessageFilter filter = checkpoints(sessionId, parentId, withMentions);
  // Adds the unread rule that checkpoints() leaves out. A query that fails gives 0, as no match
  // does.
  unread::counting(filter, sessionId);
  return chatDbOfSession(sessionId).queryValue<int>(filter.select("count(*)")).value_or(0);
}

}  // namespace lvrx
