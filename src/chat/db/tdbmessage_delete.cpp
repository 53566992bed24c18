#include "chat/db/messagefilter.h"
#include "chat/db/tdbmessage.h"
#include "chat/db/tdbtopic.h"
#include "chat/db/withdrawalrule.h"

namespace lvrx {
namespace {

using sqlitedb::ColumnMap;
using sqlitedb::Sql;

ColumnMap toState(AliveStatus state) { return {{"aliveStatus", state}}; }

// What the user's delete leaves of the row (`applyWithdrawal`).
ColumnMap toDeleted(TMessage message) {
  applyWithdrawal(message, AliveStatus::Deleted, WithdrawnBy::User);
  return {{"aliveStatus", message.aliveStatus}, {"content", message.content}, {"ext", message.ext}};
}

// The Session row may name a newer message that the server reported and that is not stored here.
bool isLastMessage(TChatDb& db, std::string_view sessionId, std::string_view msgId) {
  const auto named =
      db.queryValue<std::string>({"select lastMsgId from Session where sessionId = ?", sessionId});
  if (!named) return false;
  if (*named == msgId) return true;
  const MessagePtr newest = db.getNewestMessage(sessionId, /*includeNotices=*/false);
  return newest && newest->msgId == msgId;
}

// Only what shows in its session, or is there already, goes to the trash: a deleted message
// must not come back through a restore.
constexpr std::string_view kMayBeTrashed = "and aliveStatus between 0 and 3";

// A message in the trash has the trash's state, so the `Trash` table keeps the revoked or burned
// state that it had, or has got since, for its restore.
constexpr std::string_view kRememberState =
    "insert or replace into Trash(sessionId, msgId, aliveStatus)";
constexpr std::string_view kWithdrawnRows = "sessionId, msgId, aliveStatus";
constexpr std::string_view kIfWithdrawn = "and aliveStatus in (1, 2)";

// `condition` begins with "where".
bool rememberWithdrawn(TChatDb& db, const std::string& table, const Sql& condition) {
  return db.execSql(Sql(kRememberState) + "select" + kWithdrawnRows + "from" + table + condition +
                    kIfWithdrawn);
}

bool moveToTrash(TChatDb& db, const std::string& table, const Sql& condition) {
  const Sql movable = condition + Sql(kMayBeTrashed);
  return rememberWithdrawn(db, table, movable) &&
         db.update(table, toState(AliveStatus::Trashed), movable) >= 0;
}

std::vector<Sql> withIds(const std::set<std::string>& msgIds) {
  std::vector<Sql> conditions = sqlitedb::inBatches(msgIds);
  for (Sql& batch : conditions) batch = "where msgId in" + batch;
  return conditions;
}

// Runs `write` on each shard's table for each of `conditions` and then `after` with it, all in one
// transaction.
bool writeShards(TChatDb& db, const std::vector<Sql>& conditions, auto write, auto after) {
  return db.writeEach(conditions, [&](const Sql& condition) {
    bool ran = true;
    for (int shard = 0; shard < TChatDb::kShardCount; ++shard) {
      ran &= write(TChatDb::messageTable(shard), condition);
    }
    return ran && after(condition);
  });
}

bool writeShards(TChatDb& db, const std::vector<Sql>& conditions, auto write) {
  return writeShards(db, conditions, write, [](const Sql&) { return true; });
}

// What the `Trash` table keeps of the rows that meet `condition`, or of all, is no longer needed.
auto forgetting(TChatDb& db, bool all = false) {
  return [&db, all](const Sql& condition) {
    return db.execSql(all ? Sql("delete from Trash") : "delete from Trash" + condition);
  };
}

// Moves the trashed rows that meet one of `conditions` out of the trash, for good: deleted, as the
// rule leaves a deleted row.
bool deleteTrashed(TChatDb& db, const std::vector<Sql>& conditions, bool all) {
  const auto write = [&](const std::string& table, const Sql& condition) {
    return db.execSql(Sql("update " + table + " set " + std::string(deletedRowColumns())) +
                      condition + "and" + inState(AliveStatus::Trashed));
  };
  return writeShards(db, conditions, write, forgetting(db, all));
}

}  // namespace

MessagePtr MessageTables::deleteMessage(std::string_view sessionId, std::string_view msgId,
                                        bool wipe) {
  TChatDb& db = chatDbOfSession(sessionId);
  const auto guard = db.lock();
  const MessagePtr message = db.getMessage(sessionId, msgId);
  if (!message) return nullptr;

  // Begun only now: giving it up would undo the caller's transaction too.
  sqlitedb::Transaction transaction = db.beginTransaction();
  const bool wasLast = isLastMessage(db, sessionId, msgId);
  const std::string table = TChatDb::messageTable(sessionId);
  const Sql row("where msgId = ?", msgId);
  if (!(wipe ? db.update(table, toDeleted(*message), row) >= 0 : moveToTrash(db, table, row)))
    return nullptr;
  if (!takeReplyOffThread(*message)) return nullptr;
  if (wasLast && !db.refreshSessionLastMsg(sessionId))
    db.updateSession(sessionId, {{"lastMsgId", ""}});
  if (!recountRow(*message)) return nullptr;
  return transaction.commit() ? message : nullptr;
}

bool MessageTables::takeReplyOffThread(const TMessage& reply) {
  if (!leavesThread(reply)) return true;
  TChatDb& db = chatDbOfSession(reply.sessionId);
  const bool ofTopic = reply.chatType == ChatType::Topic;
  const std::string table = ofTopic ? "Topic" : TChatDb::messageTable(reply.sessionId);
  const Sql thread =
      ofTopic ? Sql("sessionId = ?", reply.sessionId) : Sql("msgId = ?", reply.parentMsgId);
  const auto guard = db.lock();
  // The thread's unread count follows from its replies, and its server part from `replyCount`.
  return db.execSql("update " + table +
                    " set replyCount = replyCount - 1 where replyCount > 0 and" + thread) &&
         (ofTopic ? recountTopic(db, reply.sessionId)
                  : recountThread(reply.sessionId, reply.parentMsgId));
}

bool MessageTables::deleteSessionMessages(std::string_view sessionId, bool wipe) {
  MessageFilter filter(sessionId);
  TChatDb& db = chatDbOfSession(sessionId);
  const auto guard = db.lock();
  sqlitedb::Transaction transaction = db.beginTransaction();
  if (wipe) {
    filter.where("not" + inState(AliveStatus::Placeholder));
    return db.execSql(filter.update(deletedRowColumns())) && recountSessionRows(sessionId) &&
           transaction.commit();
  }
  filter.live();
  return db.execSql(Sql(kRememberState) + filter.select(kWithdrawnRows) + kIfWithdrawn) &&
         db.execSql(filter.update(toState(AliveStatus::Trashed))) &&
         recountSessionRows(sessionId) && transaction.commit();
}

bool MessageTables::removeSessionMessages(std::string_view sessionId) {
  TChatDb& db = chatDbOfSession(sessionId);
  const auto guard = db.lock();
  sqlitedb::Transaction transaction = db.beginTransaction();
  return rememberAnnounced(sessionId) && db.execSql(MessageFilter(sessionId).remove()) &&
         transaction.commit();
}

bool MessageTables::removeSessionMessagesUntil(std::string_view sessionId, int64_t time) {
  TChatDb& db = chatDbOfSession(sessionId);
  const auto guard = db.lock();
  sqlitedb::Transaction transaction = db.beginTransaction();
  MessageFilter removed(sessionId);
  removed.where({"timestamp <= ?", time});
  // What the rows gave the session goes with them: their part of its counts, and its last message
  // when that is one of them. A count that the server gave may hold messages not stored here; those
  // stay counted.
  const bool lastGoes = db.hasRows(removed.select(
      "1", {"and msgId = (select lastMsgId from Session where sessionId = ?)", sessionId}));
  if (!rememberAnnounced(sessionId) || !db.execSql(removed.remove())) return false;
  if (lastGoes && !db.refreshSessionLastMsg(sessionId) &&
      !db.updateSession(sessionId, {{"lastMsgId", ""}})) {
    return false;
  }
  return recountSessionRows(sessionId) && transaction.commit();
}

bool MessageTables::moveMessageToTrash(std::string_view sessionId, std::string_view msgId) {
  TChatDb& db = chatDbOfSession(sessionId);
  const std::string table = TChatDb::messageTable(sessionId);
  const Sql row("where msgId = ?", msgId);
  const auto guard = db.lock();
  sqlitedb::Transaction transaction = db.beginTransaction();
  const MessagePtr message = db.getMessage(sessionId, msgId);
  return message && rememberWithdrawn(db, table, row + Sql(kMayBeTrashed)) &&
         db.update(table, toState(AliveStatus::Trashed), row + Sql(kMayBeTrashed)) > 0 &&
         recountRow(*message) && transaction.commit();
}

bool MessageTables::moveMessagesToTrash(std::string_view myQuarid,
                                        const std::set<std::string>& msgIds) {
  TChatDb& db = chatDb(myQuarid);
  return writeShards(
      db, withIds(msgIds),
      [&](const std::string& table, const Sql& condition) {
        return moveToTrash(db, table, condition);
      },
      [&](const Sql& condition) { return recountWhere(myQuarid, condition); });
}

bool MessageTables::restoreMessagesFromTrash(std::string_view myQuarid,
                                             const std::set<std::string>& msgIds) {
  TChatDb& db = chatDb(myQuarid);
  const auto restore = [&](const std::string& table, const Sql& condition) {
    return db.execSql("update " + table +
                      " set aliveStatus = coalesce((select aliveStatus from Trash"
                      " where Trash.msgId = " +
                      table + ".msgId), 0)" + condition + "and" + inState(AliveStatus::Trashed));
  };
  const auto forget = forgetting(db);
  return writeShards(db, withIds(msgIds), restore, [&](const Sql& condition) {
    return recountWhere(myQuarid, condition) && forget(condition);
  });
}

bool MessageTables::deleteTrashMessages(std::string_view myQuarid,
                                        const std::set<std::string>& msgIds) {
  return deleteTrashed(chatDb(myQuarid), withIds(msgIds), /*all=*/false);
}

bool MessageTables::clearTrash(std::string_view myQuarid) {
  return deleteTrashed(chatDb(myQuarid), {"where true"}, /*all=*/true);
}

bool MessageTables::withdrawInTrash(std::string_view sessionId, std::string_view msgId,
                                    AliveStatus state) {
  TChatDb& db = chatDbOfSession(sessionId);
  const auto guard = db.lock();
  // A withdrawal that the trash remembers already holds if it is the weightier.
  const std::optional<int> remembered = db.queryValue<int>(
      {"select aliveStatus from Trash where sessionId = ? and msgId = ?", sessionId, msgId});
  if (remembered) state = weightier(static_cast<AliveStatus>(*remembered), state);
  return db.execSql(Sql(kRememberState) + Sql("values (?, ?, ?)", sessionId, msgId, state));
}

bool MessageTables::getTrashMessageIds(std::string_view myQuarid, std::vector<MessageRef>& out) {
  const Sql trash = TChatDb::selectFromAllShards("sessionId, msgId, timestamp",
                                                 "where" + inState(AliveStatus::Trashed));
  return chatDb(myQuarid).forEachRow(trash + "order by timestamp desc",
                                     [&](const sqlitedb::Row& row) {
                                       out.push_back({row.getText(0), row.getText(1)});
                                     });
}

}  // namespace lvrx
