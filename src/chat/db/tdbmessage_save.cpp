#include <algorithm>
#include <string_view>

#include "chat/db/messagefilter.h"
#include "chat/db/tdbmessage.h"

namespace lvrx {
namespace {

using sqlitedb::ColumnMap;
using sqlitedb::Sql;

std::string ownerOf(const TMessage& message) {
  return DbAccess::getMyQuaridOfSession(message.sessionId);
}

Sql withId(std::string_view msgId) { return {"where msgId = ?", msgId}; }

Sql withIdIn(std::string_view sessionId, std::string_view msgId) {
  return {"where msgId = ? and sessionId = ?", msgId, sessionId};
}

// The number of rows changed, or -1.
int updateRow(TChatDb& db, const TMessage& message, const ColumnMap& columns) {
  if (message.msgId.empty()) return -1;
  return db.update(TChatDb::messageTable(message.sessionId), columns, withId(message.msgId));
}

// Whether writing `columns` may change a count of the row's session or thread: they are the
// columns that the recount reads. A write of others (a status, a delivery mark, a content) leaves
// every count as it was, and is not recounted.
bool changesCounts(const ColumnMap& columns) {
  static constexpr std::string_view kCounted[] = {
      "sessionId", "from",        "msgId",       "msgType",    "bodyType",
      "readed",    "aliveStatus", "parentMsgId", "replyCount", "atQuarids"};
  return std::ranges::any_of(kCounted,
                             [&](std::string_view name) { return columns.contains(name); });
}

// The caller holds the database's lock.
bool storeMessage(TChatDb& db, const TMessage& message) {
  if (message.msgId.empty()) return false;
  const std::string table = TChatDb::messageTable(message.sessionId);
  const bool found =
      db.hasRows(TChatDb::selectFromAllShards("1", {"where msgId = ?1", message.msgId}));
  // Never a replace: the search also finds nothing when it fails on a damaged shard. The row's
  // values are made for each statement and moved into it, as a content may be tens of megabytes.
  // A new row's thread has no replies yet; the recount writes the count from then on.
  const auto inserted = [&] {
    sqlitedb::ColumnMap columns = TChatDb::messageToColumns(message);
    columns["unreadReplyCount"] = 0;
    return columns;
  };
  return (!found && db.insert(table, inserted()) > 0) ||
         db.update(table, TChatDb::messageToColumns(message),
                   withIdIn(message.sessionId, message.msgId)) > 0;
}

}  // namespace

bool MessageTables::storeMessages(TChatDb& db, const MessageList& messages) {
  sqlitedb::Transaction transaction = db.beginTransaction();
  bool allStored = true;
  std::set<std::string_view> sessionIds;
  for (const MessagePtr& message : messages) {
    allStored &= storeMessage(db, *message);
    sessionIds.insert(message->sessionId);
  }
  for (const std::string_view sessionId : sessionIds) db.refreshSessionLastMsg(sessionId);
  return recountRows(messages) && transaction.commit() && allStored;
}

bool MessageTables::saveMessage(const MessagePtr& message) {
  if (!message) return false;
  // No transaction: only a lone statement is run again after the recovery from damage.
  TChatDb& db = chatDbOfSession(message->sessionId);
  const auto guard = db.lock();
  if (!storeMessage(db, *message)) return false;
  db.refreshSessionLastMsg(message->sessionId);
  return recountRow(*message);
}

bool MessageTables::saveMessageList(const MessageList& messages) {
  return forEachAccount(messages, ownerOf, [this](TChatDb& db, const MessageList& own) {
    return storeMessages(db, own);
  });
}

bool MessageTables::updateMessageRow(const TMessage& message, const ColumnMap& columns) {
  TChatDb& db = chatDbOfSession(message.sessionId);
  const auto guard = db.lock();
  sqlitedb::Transaction transaction = db.beginTransaction();
  return updateRow(db, message, columns) > 0 && (!changesCounts(columns) || recountRow(message)) &&
         transaction.commit();
}

bool MessageTables::updateMessage(const MessagePtr& message) {
  return message && updateMessageRow(*message, TChatDb::messageToColumns(*message));
}

bool MessageTables::updateMessageStatus(const MessagePtr& message) {
  return updateMessageColumns(message, {MessageColumn::Status});
}

bool MessageTables::updateMessageColumns(const MessagePtr& message,
                                         const std::set<MessageColumn>& columns) {
  return message &&
         updateMessageRow(*message, TChatDb::messageToSelectedColumns(*message, columns));
}

bool MessageTables::updateMessageListColumns(const MessageList& messages,
                                             const std::set<MessageColumn>& columns) {
  return writeByAccount(messages, ownerOf, [&](TChatDb& db, const TMessage& message) {
    const ColumnMap values = TChatDb::messageToSelectedColumns(message, columns);
    return values.empty() ||
           (updateRow(db, message, values) >= 0 && (!changesCounts(values) || recountRow(message)));
  });
}

bool MessageTables::changeMessageId(const TMessage& message, const std::string& newId) {
  if (newId == message.msgId) return true;
  TChatDb& db = chatDbOfSession(message.sessionId);
  const MessageFilter echo =
      MessageFilter(message.sessionId).where({"msgId = ? and \"from\" = ?", newId, message.from});
  return !newId.empty() && inTransaction(ownerOf(message), [&] {
    return db.execSql(echo.remove()) && !findMessage(ownerOf(message), newId) &&
           updateRow(db, message, {{"msgId", newId}}) > 0;
  });
}

bool MessageTables::markTimedOutMessagesFailed(std::string_view sessionId, int64_t time) {
  MessageFilter filter(sessionId);
  filter.where({"status in (?, ?) and timestamp < ?", SendStatus::New, SendStatus::Sending, time});
  return chatDbOfSession(sessionId).execSql(filter.update({{"status", SendStatus::Failed}}));
}

bool MessageTables::mergeMessageExt(std::string_view sessionId, std::string_view msgId,
                                    const std::string& json) {
  return chatDbOfSession(sessionId).mergeExt(TChatDb::messageTable(sessionId), withId(msgId), json);
}

bool MessageTables::updateMessageExtKey(std::string_view sessionId, std::string_view msgId,
                                        const std::string& key, const std::string& value) {
  return chatDbOfSession(sessionId).updateExtColumn(TChatDb::messageTable(sessionId),
                                                    withIdIn(sessionId, msgId), key, value);
}

bool MessageTables::removeMessageExtKey(std::string_view sessionId, std::string_view msgId,
                                        const std::string& key) {
  return chatDbOfSession(sessionId).removeExtKey(TChatDb::messageTable(sessionId),
                                                 withIdIn(sessionId, msgId), key);
}

}  // namespace lvrx
