#include "chat/db/messagefilter.h"
#include "chat/db/tdbmessage.h"

namespace lvrx {
namespace {

using sqlitedb::ColumnMap;
using sqlitedb::Sql;

ColumnMap toState(AliveStatus state) { return {{"aliveStatus", state}}; }

ColumnMap toDeleted(bool wipe) {
  if (!wipe) return toState(AliveStatus::Trashed);
  return {{"aliveStatus", AliveStatus::Deleted}, {"content", "{}"}};
}

void uncountReply(TChatDb& db, std::string_view sessionId, const TMessage& reply) {
  const bool ofTopic = reply.chatType == ChatType::Topic;
  const std::string table = ofTopic ? "Topic" : TChatDb::messageTable(sessionId);
  const Sql parent =
      ofTopic ? Sql("sessionId = ?", sessionId) : Sql("msgId = ?", reply.parentMsgId);
  db.execSql("update " + table + " set replyCount = replyCount - 1 where replyCount > 0 and" +
             parent);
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

// Moves the rows of all shards that meet one of `conditions` to `state`, in one transaction.
bool moveRows(TChatDb& db, const std::vector<Sql>& conditions, AliveStatus state) {
  return db.writeEach(conditions, [&](const Sql& condition) {
    bool ran = true;
    for (int shard = 0; shard < TChatDb::kShardCount; ++shard) {
      ran &= db.update(TChatDb::messageTable(shard), toState(state), condition) >= 0;
    }
    return ran;
  });
}

std::vector<Sql> withIds(const std::set<std::string>& msgIds, const Sql& rest = {}) {
  std::vector<Sql> conditions = sqlitedb::inBatches(msgIds);
  for (Sql& batch : conditions) batch = "where msgId in" + batch + rest;
  return conditions;
}

std::vector<Sql> trashedWithIds(const std::set<std::string>& msgIds) {
  return withIds(msgIds, "and" + inState(AliveStatus::Trashed));
}

}  // namespace

bool MessageTables::deleteMessage(std::string_view sessionId, std::string_view msgId, bool wipe) {
  TChatDb& db = chatDbOfSession(sessionId);
  const auto guard = db.lock();
  const MessagePtr message = db.getMessage(sessionId, msgId);
  if (!message) return false;

  // Begun only now: giving it up would undo the caller's transaction too.
  sqlitedb::Transaction transaction = db.beginTransaction();
  const bool wasLast = isLastMessage(db, sessionId, msgId);
  if (db.update(TChatDb::messageTable(sessionId), toDeleted(wipe), {"where msgId = ?", msgId}) < 0)
    return false;
  if (!message->parentMsgId.empty() && message->aliveStatus == AliveStatus::Live)
    uncountReply(db, sessionId, *message);
  if (wasLast && !db.refreshSessionLastMsg(sessionId))
    db.updateSession(sessionId, {{"lastMsgId", ""}});
  return transaction.commit();
}

bool MessageTables::deleteSessionMessages(std::string_view sessionId, bool wipe) {
  MessageFilter filter(sessionId);
  if (wipe) {
    filter.where("not" + inState(AliveStatus::Placeholder));
  } else {
    filter.live();
  }
  return chatDbOfSession(sessionId).execSql(filter.update(toDeleted(wipe)));
}

bool MessageTables::removeSessionMessages(std::string_view sessionId) {
  return chatDbOfSession(sessionId).execSql(MessageFilter(sessionId).remove());
}

bool MessageTables::moveMessageToTrash(std::string_view sessionId, std::string_view msgId) {
  return chatDbOfSession(sessionId).update(TChatDb::messageTable(sessionId),
                                           toState(AliveStatus::Trashed),
                                           {"where msgId = ?", msgId}) > 0;
}

bool MessageTables::moveMessagesToTrash(std::string_view myQuarid,
                                        const std::set<std::string>& msgIds) {
  return moveRows(chatDb(myQuarid), withIds(msgIds), AliveStatus::Trashed);
}

bool MessageTables::restoreMessagesFromTrash(std::string_view myQuarid,
                                             const std::set<std::string>& msgIds) {
  return moveRows(chatDb(myQuarid), trashedWithIds(msgIds), AliveStatus::Live);
}

bool MessageTables::deleteTrashMessages(std::string_view myQuarid,
                                        const std::set<std::string>& msgIds) {
  return moveRows(chatDb(myQuarid), trashedWithIds(msgIds), AliveStatus::Deleted);
}

bool MessageTables::clearTrash(std::string_view myQuarid) {
  return moveRows(chatDb(myQuarid), {"where" + inState(AliveStatus::Trashed)},
                  AliveStatus::Deleted);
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
