#include "chat/db/tdbmessage.h"

#include <sqlite3.h>

#include <optional>

#include "chat/db/messagefilter.h"
#include "chat/db/unreadrule.h"

namespace lvrx {

using sqlitedb::Row;
using sqlitedb::Sql;

bool MessageTables::noteUnannounced(const TMessage& message) {
  return chatDbOfSession(message.sessionId)
      .execSql({"insert or ignore into Unannounced (msgId, sessionId) values (?, ?)", message.msgId,
                message.sessionId});
}

bool MessageTables::saveToAnnounce(const MessagePtr& message) {
  if (!message) return false;
  return inTransaction(getMyQuaridOfSession(message->sessionId), [&] {
    // A message withdrawn before it came is heard of as it is listed: revoked or burned. A deleted
    // one is not listed, nor is a withdrawn topic reply.
    const bool listed = !takeWithdrawal(*message) || (message->aliveStatus <= AliveStatus::Burned &&
                                                      message->chatType != ChatType::Topic);
    return (!listed || noteUnannounced(*message)) && saveMessage(message);
  });
}

bool MessageTables::rememberWithdrawal(std::string_view sessionId, std::string_view msgId,
                                       AliveStatus state) {
  TChatDb& db = chatDbOfSession(sessionId);
  // A delete outweighs a revoke or a burn, as it does on a stored row.
  return db.execSql({"insert into EarlyWithdrawal (sessionId, msgId, aliveStatus) values (?, ?, ?)"
                     " on conflict (sessionId, msgId)"
                     " do update set aliveStatus = max(aliveStatus, excluded.aliveStatus)",
                     sessionId, msgId, state}) &&
         db.execSql({"delete from EarlyWithdrawal where rowid <= (select max(rowid) from"
                     " EarlyWithdrawal) - ?",
                     kMaxEarlyWithdrawals});
}

bool MessageTables::takeWithdrawal(TMessage& message) {
  TChatDb& db = chatDbOfSession(message.sessionId);
  const Sql remembered("select aliveStatus from EarlyWithdrawal where sessionId = ? and msgId = ?",
                       message.sessionId, message.msgId);
  const std::optional<int> state = db.queryValue<int>(remembered);
  if (!state || !db.execSql({"delete from EarlyWithdrawal where sessionId = ? and msgId = ?",
                             message.sessionId, message.msgId})) {
    return false;
  }
  message.aliveStatus = static_cast<AliveStatus>(*state);
  // The sender keeps what it wrote when the reader burns it.
  const bool keepsText = message.aliveStatus == AliveStatus::Burned && unread::isOwn(message);
  if (keepsText) return true;
  constexpr const char* kErased = "{}";
  message.content = kErased;
  if (message.bodyType == BodyType::Mail && !message.ext.empty()) message.ext = kErased;
  return true;
}

namespace {

// On a full disk a delete fails as any write does: its pages go to the log first. Moving the log
// into the database lets the next write reuse the log's space, which the disk may have no more of.
void checkpointLog(TChatDb& db) {
  const auto lock = db.lock();
  if (sqlite3* handle = db.getHandle()) {
    sqlite3_wal_checkpoint_v2(handle, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  }
}

}  // namespace

bool MessageTables::forgetUnannounced(std::string_view myQuarid,
                                      const std::vector<std::string>& msgIds) {
  if (msgIds.empty()) return true;
  TChatDb& db = chatDb(myQuarid);
  // One transaction: a page or what a killed process left can hold thousands.
  const auto forget = [&] {
    return db.writeEach(sqlitedb::inBatches(msgIds), [&](const Sql& ids) {
      return db.execSql("delete from Unannounced where msgId in" + ids);
    });
  };
  bool forgotten = forget();
  if (!forgotten) {
    checkpointLog(db);
    forgotten = forget();
  }
  if (!forgotten) return false;
  { const std::lock_guard lock(forgottenMutex_); }
  forgotten_.notify_all();
  return true;
}

std::vector<NotedMessage> MessageTables::unannouncedAfter(std::string_view myQuarid, int64_t after,
                                                          int64_t upTo, int limit) {
  std::vector<NotedMessage> noted;
  chatDb(myQuarid).queryList(
      {"select rowid, sessionId, msgId from Unannounced where rowid > ? and rowid <= ?"
       " order by rowid limit ?",
       after, upTo, limit},
      [](const Row& row) {
        return NotedMessage{row.getInt64(0), row.getText(1), row.getText(2)};
      },
      noted);
  return noted;
}

int64_t MessageTables::lastUnannounced(std::string_view myQuarid) {
  return chatDb(myQuarid).queryValue<int64_t>("select max(rowid) from Unannounced").value_or(0);
}

int64_t MessageTables::announcedUpTo(const TMessage& message) {
  return chatDbOfSession(message.sessionId)
      .queryValue<int64_t>(
          {"select seqId from AnnouncedUpTo where sessionId = ? and parentMsgId = ?"
           " and mentions = ?",
           message.sessionId, message.parentMsgId, !message.atQuarids.empty()})
      .value_or(0);
}

bool MessageTables::rememberAnnounced(std::string_view sessionId) {
  // Each view's own highest number: a thread or the mentions may run far ahead of the top level.
  return chatDbOfSession(sessionId).execSql(
      "insert into AnnouncedUpTo (sessionId, parentMsgId, mentions, seqId)" +
      MessageFilter(sessionId).select(
          "sessionId, ifnull(parentMsgId, ''), atQuarids is not null, max(seqId)",
          "group by 2, 3 on conflict (sessionId, parentMsgId, mentions)"
          " do update set seqId = max(seqId, excluded.seqId)"));
}

bool MessageTables::waitUntilForgotten(std::string_view myQuarid, std::string_view msgId,
                                       std::chrono::milliseconds timeout) {
  const Sql noted("select 1 from Unannounced where msgId = ?", msgId);
  std::unique_lock lock(forgottenMutex_);
  // The lock orders the check before the wait against forgetUnannounced's notification.
  return forgotten_.wait_for(lock, timeout, [&] { return !chatDb(myQuarid).hasRows(noted); });
}

}  // namespace lvrx
