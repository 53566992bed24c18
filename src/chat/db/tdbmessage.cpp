/*
 * Looks up single messages and the highest seqId. A call that has a session id finds the database
 * through chatDbOfSession and hands the session on; findMessage has only the account and a message
 * id, so it searches all shard tables.
 */
#include "chat/db/tdbmessage.h"

#include "chat/db/messagefilter.h"

namespace lvrx {

MessagePtr MessageTables::getMessage(std::string_view sessionId, std::string_view msgId) {
  return chatDbOfSession(sessionId).getMessage(sessionId, msgId);
}

MessagePtr MessageTables::getMessageWithoutContent(std::string_view sessionId,
                                                   std::string_view msgId) {
  return chatDbOfSession(sessionId).getMessageWithoutContent(sessionId, msgId);
}

MessagePtr MessageTables::findMessage(std::string_view myQuarid, std::string_view msgId) {
  MessagePtr message;
  if (!msgId.empty()) {
    // ?1 is a numbered parameter, so a query that repeats the condition for each table needs msgId
    // bound only once.
    chatDb(myQuarid).queryOneMessage(TChatDb::selectFromAllShards("*", {"where msgId = ?1", msgId}),
                                     message);
  }
  return message;
}

bool MessageTables::getLastMessage(std::string_view sessionId, MessagePtr& out, bool includeAll,
                                   std::string_view parentId, bool bySeqId, bool withMentions,
                                   bool includeNotices) {
  return chatDbOfSession(sessionId).getLastMessage(sessionId, out, includeAll, parentId, bySeqId,
                                                   withMentions, includeNotices);
}

bool MessageTables::getLastMessageBefore(std::string_view sessionId, MessagePtr& out,
                                         int64_t time) {
  const auto query = MessageFilter(sessionId)
                         .topLevel()
                         .where({"timestamp <= ?", time})
                         .rows("order by timestamp desc limit 1");
  MessagePtr message;
  // The row goes to a local first: a failed read leaves `out` untouched, while a read that finds
  // no row sets it to null and still returns false.
  const auto keep = [&](const sqlitedb::Row& row) { message = TChatDb::readMessageRow(row); };
  if (!chatDbOfSession(sessionId).forEachRow(query, keep)) return false;
  out = message;
  return out != nullptr;
}

int64_t MessageTables::getMaxSeqId(std::string_view sessionId) {
  // max() over no rows still yields one row, whose NULL reads as 0, so -1 is left for a query that
  // failed.
  return chatDbOfSession(sessionId)
      .queryValue<int64_t>(MessageFilter(sessionId).live().select("max(seqId)"))
      .value_or(-1);
}

}  // namespace lvrx
