// The one writer of the counts that follow from the rows: a session's `unreadCount` and
// `groupAtMsgCount`, a parent's `unreadReplyCount` and a topic's. Every write of a row that may
// change them ends by recounting, under the database's lock and in the write's transaction. The
// rows that count are read from the file's tally of them (`TChatDb::countingRows`), the few with
// mentions from the rows.
#include <algorithm>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "chat/db/messagefilter.h"
#include "chat/db/tdbmessage.h"
#include "chat/db/tdbtopic.h"
#include "chat/db/unreadrule.h"
#include "chat/model/tmessage.h"
#include "common/ids.h"

namespace lvrx {
namespace {

using sqlitedb::Row;
using sqlitedb::Sql;

int32_t clampCount(int64_t count) {
  return static_cast<int32_t>(std::clamp<int64_t>(count, 0, std::numeric_limits<int32_t>::max()));
}

std::optional<int64_t> countOf(TChatDb& db, const MessageFilter& filter) {
  return db.queryValue<int64_t>(filter.select("count(*)"));
}

// Nothing kept is none.
MessageTables::UnreadParts storedParts(TChatDb& db, std::string_view key) {
  MessageTables::UnreadParts parts;
  db.forEachRow(
      {"select unread, mentions, clearedUpTo, readUpTo from UnreadParts where counted = ?", key},
      [&](const Row& row) {
        parts = {row.getInt64(0), row.getInt64(1), row.getInt64(2), row.getInt64(3)};
      });
  return parts;
}

}  // namespace

// The unread, or the read, top-level messages that mention the session's own address.
int countMentionRows(TChatDb& db, std::string_view sessionId, bool read) {
  MessageFilter filter(sessionId);
  filter.topLevel().mentions(true);
  if (read) {
    filter.where(inState(AliveStatus::Live)).where("readed = 1");
  } else {
    unread::counting(filter, sessionId);
  }
  const std::string own = sessionOwner(sessionId);
  int count = 0;
  db.forEachRow(filter.select("atQuarids"),
                [&](const Row& row) { count += mentionListNames(row.getText(0), own) ? 1 : 0; });
  return count;
}

bool recountSession(TChatDb& db, std::string_view sessionId) {
  const auto guard = db.lock();
  const MessageTables::UnreadParts parts = storedParts(db, sessionId);
  const std::optional<int64_t> rows = db.countingRows(sessionId, "");
  // A row with mentions keeps its read mark for the mention list: it counts in the session while
  // it is unread, or read on that list, until a clear of the session covers it.
  MessageFilter mentioning(sessionId);
  unread::countingOnceUnread(mentioning.topLevel().mentions(true), sessionId)
      .where({"rowid > ?", parts.clearedUpTo})
      .where({"(readed is not 1 or rowid in (select rowId from MentionsRead where sessionId = ?))",
              sessionId});
  const std::optional<int64_t> mentionRows = countOf(db, mentioning);
  if (!rows || !mentionRows) return false;
  const int32_t unread = clampCount(*rows + *mentionRows + parts.unread);
  const int32_t mentions = clampCount(countMentionRows(db, sessionId) + parts.mentions);
  // A row whose counts hold already is left unwritten.
  return db.execSql(
      {"update Session set unreadCount = ?1, groupAtMsgCount = ?2 where sessionId = ?3"
       " and (unreadCount is not ?1 or groupAtMsgCount is not ?2)",
       unread, mentions, sessionId});
}

// A thread's count: its replies that count and what of the server's part (kept under `key`) the
// stored replies do not stand for, as many as `replyCount`, the server's count of them, holds
// beyond the live replies stored here, whoever wrote them.
std::optional<int64_t> countThread(TChatDb& db, std::string_view sessionId,
                                   std::string_view parentId, std::string_view key,
                                   const Sql& replyCount) {
  const std::optional<int64_t> rows = db.countingRows(sessionId, parentId);
  if (!rows) return std::nullopt;
  int64_t part = storedParts(db, key).unread;
  if (part > 0) {
    MessageFilter stored(sessionId);
    stored.under(parentId).live().where({"bodyType <> ?", BodyType::Notice});
    const std::optional<int64_t> storedReplies = countOf(db, stored);
    if (!storedReplies) return std::nullopt;
    const int64_t listed = db.queryValue<int64_t>(replyCount).value_or(0);
    part = std::min(part, std::max<int64_t>(listed - *storedReplies, 0));
  }
  return *rows + part;
}

bool recountTopic(TChatDb& db, std::string_view sessionId) {
  const auto guard = db.lock();
  const std::optional<int64_t> count =
      countThread(db, sessionId, sessionPeer(sessionId), sessionId,
                  {"select replyCount from Topic where sessionId = ?", sessionId});
  return count && db.execSql({"update Topic set unreadReplyCount = ?1 where sessionId = ?2"
                              " and unreadReplyCount is not ?1",
                              clampCount(*count), sessionId});
}

bool MessageTables::recount(std::string_view sessionId) {
  return recountSession(chatDbOfSession(sessionId), sessionId);
}

// The thread of `parentId`, a message's or a topic's.
bool recountParent(TChatDb& db, std::string_view sessionId, std::string_view parentId) {
  if (parentId.empty()) return true;
  const auto guard = db.lock();
  if (isTopicSessionId(sessionId) && parentId == sessionPeer(sessionId)) {
    return recountTopic(db, sessionId);
  }
  const std::string table = TChatDb::messageTable(sessionId);
  const std::optional<int64_t> count =
      countThread(db, sessionId, parentId, parentId,
                  {"select replyCount from " + table + " where msgId = ?", parentId});
  return count && db.execSql({"update " + table +
                                  " set unreadReplyCount = ?1 where msgId = ?2"
                                  " and coalesce(unreadReplyCount, 0) <> ?1",
                              clampCount(*count), parentId});
}

bool MessageTables::recountThread(std::string_view sessionId, std::string_view parentId) {
  return recountParent(chatDbOfSession(sessionId), sessionId, parentId);
}

bool TChatDb::recountAll() {
  std::vector<std::string> sessions, topics;
  std::vector<std::pair<std::string, std::string>> threads;
  const auto text = [](std::vector<std::string>& into) {
    return [&into](const Row& row) { into.push_back(row.getText(0)); };
  };
  bool listed = forEachRow("select sessionId from Session", text(sessions)) &&
                forEachRow("select sessionId from Topic", text(topics));
  for (int shard = 0; shard < kShardCount; ++shard) {
    // The threads with replies stored, listed from the replies' index alone: of the rows, opening
    // a file reads only parents and those with mentions, so damage elsewhere is met by a write,
    // which repairs it.
    listed &=
        forEachRow("select distinct sessionId, parentMsgId from " + messageTable(shard) +
                       " where parentMsgId is not null and parentMsgId <> ''",
                   [&](const Row& row) { threads.emplace_back(row.getText(0), row.getText(1)); });
  }
  bool recounted = listed;
  for (const std::string& sessionId : sessions) recounted &= recountSession(*this, sessionId);
  for (const std::string& sessionId : topics) recounted &= recountTopic(*this, sessionId);
  for (const auto& [sessionId, parentId] : threads) {
    // A topic's replies are its own thread, recounted above.
    if (!isTopicSessionId(sessionId) || parentId != sessionPeer(sessionId))
      recounted &= recountParent(*this, sessionId, parentId);
  }
  return recounted;
}

bool MessageTables::recountRow(const TMessage& row) {
  // A message that is stored after its replies, as a parent fetched for them, has its thread too.
  if (row.parentMsgId.empty())
    return recount(row.sessionId) && recountThread(row.sessionId, row.msgId);
  return recountThread(row.sessionId, row.parentMsgId);
}

bool MessageTables::recountRows(const MessageList& rows) {
  std::set<std::pair<std::string, std::string>> threads;
  for (const MessagePtr& row : rows) {
    if (row) threads.emplace(row->sessionId, row->parentMsgId);
  }
  bool recounted = true;
  for (const auto& [sessionId, parentId] : threads) {
    recounted &= parentId.empty() ? recount(sessionId) : recountThread(sessionId, parentId);
  }
  return recounted;
}

bool MessageTables::recountSessionRows(std::string_view sessionId) {
  TChatDb& db = chatDbOfSession(sessionId);
  const auto guard = db.lock();
  MessageList threads;
  MessageFilter replies(sessionId);
  replies.where("parentMsgId is not null");
  bool recounted = db.forEachRow(replies.select("distinct parentMsgId"), [&](const Row& row) {
    threads.push_back(std::make_shared<TMessage>());
    threads.back()->sessionId = sessionId;
    threads.back()->parentMsgId = row.getText(0);
  });
  return recounted && recountRows(threads) && recount(sessionId);
}

bool MessageTables::recountWhere(std::string_view myQuarid, const Sql& condition) {
  TChatDb& db = chatDb(myQuarid);
  const auto guard = db.lock();
  MessageList rows;
  bool listed = true;
  for (int shard = 0; shard < TChatDb::kShardCount; ++shard) {
    listed &= db.forEachRow(
        "select sessionId, parentMsgId from " + TChatDb::messageTable(shard) + condition,
        [&](const Row& row) {
          rows.push_back(std::make_shared<TMessage>());
          rows.back()->sessionId = row.getText(0);
          rows.back()->parentMsgId = row.getText(1);
        });
  }
  return listed && recountRows(rows);
}

MessageTables::UnreadParts MessageTables::unreadParts(std::string_view sessionId,
                                                      std::string_view parentId) {
  TChatDb& db = chatDbOfSession(sessionId);
  const auto guard = db.lock();
  return storedParts(db, parentId.empty() ? sessionId : parentId);
}

bool MessageTables::setUnreadParts(std::string_view sessionId, const UnreadParts& parts,
                                   std::string_view parentId) {
  TChatDb& db = chatDbOfSession(sessionId);
  const auto guard = db.lock();
  auto transaction = db.beginTransaction();
  const bool written =
      db.execSql({"insert or replace into UnreadParts"
                  " (counted, unread, mentions, clearedUpTo, readUpTo) values (?, ?, ?, ?, ?)",
                  parentId.empty() ? sessionId : parentId, std::max<int64_t>(parts.unread, 0),
                  std::max<int64_t>(parts.mentions, 0), parts.clearedUpTo, parts.readUpTo});
  bool recounted = false;
  if (!parentId.empty()) {
    recounted = recountThread(sessionId, parentId);
  } else {
    recounted = isTopicSessionId(sessionId) ? recountTopic(db, sessionId) : recount(sessionId);
  }
  return written && recounted && transaction.commit();
}

bool MessageTables::raiseThreadPart(std::string_view sessionId, int64_t beyond,
                                    std::string_view parentId) {
  if (beyond <= 0) return true;
  TChatDb& db = chatDbOfSession(sessionId);
  const auto guard = db.lock();
  UnreadParts parts = storedParts(db, parentId.empty() ? sessionId : parentId);
  parts.unread += beyond;
  return setUnreadParts(sessionId, parts, parentId);
}

bool MessageTables::endServerPart(std::string_view sessionId, bool mentions, const Sql& covered) {
  TChatDb& db = chatDbOfSession(sessionId);
  const auto guard = db.lock();
  UnreadParts parts = storedParts(db, sessionId);
  if (mentions) {
    parts.mentions = 0;
  } else {
    parts.unread = 0;
    MessageFilter mentioning(sessionId);
    mentioning.topLevel().mentions(true).where(covered);
    const std::optional<int64_t> newest =
        db.queryValue<int64_t>(mentioning.select("coalesce(max(rowid), 0)"));
    // Every row stored so far is at or below the newest of the table, which is found at once.
    const std::optional<int64_t> newestRead = db.queryValue<int64_t>(
        "select coalesce(max(rowid), 0) from " + TChatDb::messageTable(sessionId));
    if (!newest || !newestRead) return false;
    parts.clearedUpTo = std::max(parts.clearedUpTo, *newest);
    parts.readUpTo = std::max(parts.readUpTo, *newestRead);
  }
  return setUnreadParts(sessionId, parts);
}

}  // namespace lvrx
