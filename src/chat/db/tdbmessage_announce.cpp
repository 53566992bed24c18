#include "chat/db/tdbmessage.h"

#include <sqlite3.h>

#include <optional>

#include "chat/db/messagefilter.h"
#include "chat/db/withdrawalrule.h"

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
    const Withdrawal withdrawal = takeWithdrawal(*message);
    if (withdrawal == Withdrawal::Failed) return false;
    // A message withdrawn before it came is heard of as it is listed: revoked or burned. A deleted
    // one is not listed, nor is a withdrawn topic reply.
    const bool listed =
        withdrawal == Withdrawal::None ||
        (message->aliveStatus <= AliveStatus::Burned && message->chatType != ChatType::Topic);
    return (!listed || noteUnannounced(*message)) && saveMessage(message);
  });
}

bool MessageTables::rememberWithdrawal(std::string_view sessionId, std::string_view msgId,
                                       AliveStatus state) {
  TChatDb& db = chatDbOfSession(sessionId);
  std::optional<AliveStatus> known;
  if (!db.forEachRow({"select aliveStatus from EarlyWithdrawal where sessionId = ? and msgId = ?",
                      sessionId, msgId},
                     [&](const Row& row) { known = static_cast<AliveStatus>(row.getInt(0)); })) {
    return false;
  }
  // The weightier of two withdrawals holds, as it does on a stored row. Kept anew, it is the
  // newest.
  if (!db.execSql({"insert or replace into EarlyWithdrawal (sessionId, msgId, aliveStatus)"
                   " values (?, ?, ?)",
                   sessionId, msgId, known ? weightier(*known, state) : state})) {
    return false;
  }
  // Each session gives up only its own oldest. An account-wide bound would have to take some
  // session's withdrawal whenever it is passed, and senders, sessions and ids are a stranger's to
  // choose: a flood of sessions each holding fewer, sent before or after, would pick the one that
  // is not his.
  const auto kept = db.queryValue<int64_t>(
      {"select count(*) from EarlyWithdrawal where sessionId = ?", sessionId});
  return kept.value_or(0) <= kMaxEarlyWithdrawalsPerSession ||
         db.execSql({"delete from EarlyWithdrawal where rowid ="
                     " (select min(rowid) from EarlyWithdrawal where sessionId = ?)",
                     sessionId});
}

MessageTables::Withdrawal MessageTables::takeWithdrawal(TMessage& message) {
  TChatDb& db = chatDbOfSession(message.sessionId);
  std::optional<AliveStatus> state;
  const bool read =
      db.forEachRow({"select aliveStatus from EarlyWithdrawal where sessionId = ? and msgId = ?",
                     message.sessionId, message.msgId},
                    [&](const Row& row) { state = static_cast<AliveStatus>(row.getInt(0)); });
  if (!read) return Withdrawal::Failed;
  if (!state) return Withdrawal::None;
  const bool taken =
      db.execSql({"delete from EarlyWithdrawal where sessionId = ? and msgId = ?",
                  message.sessionId, message.msgId}) &&
      (!staysInTrash(message, *state) || withdrawInTrash(message.sessionId, message.msgId, *state));
  if (!taken) return Withdrawal::Failed;
  applyWithdrawal(message, *state);
  return Withdrawal::Taken;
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
  // A row that the app was never handed, as a page stored just before its group was left, was
  // not announced: it is announced when it comes back.
  return chatDbOfSession(sessionId).execSql(
      "insert into AnnouncedUpTo (sessionId, parentMsgId, mentions, seqId)" +
      MessageFilter(sessionId)
          .where("msgId not in (select msgId from Unannounced)")
          .select("sessionId, ifnull(parentMsgId, ''), atQuarids is not null, max(seqId)",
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
