/*
 * Writes and deletes rows of the Session table, and keeps their pointer to the newest message. A
 * whole record goes through `saveSession`, which rewrites the row and has its counts worked out
 * again in one transaction; the narrower updates leave the counts alone. `refreshSessionLastMsg`
 * looks the newest message up again and hands it to `updateSessionLastMsgProperties`.
 */
#include "chat/db/tchatdb.h"
#include "chat/db/tdbmessage.h"
#include "chat/model/tmessage.h"
#include "chat/model/tsession.h"
#include "tdb/columns.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

// The id is bound, not spliced into the text. The column is NOCASE, so "Ab" finds the row of "aB".
sqlitedb::Sql withId(std::string_view sessionId) { return {"where sessionId = ?", sessionId}; }

}  // namespace

bool TChatDb::saveSession(TSession& session, bool fillLastMsg) {
  session.msgTableName = messageTable(session.sessionId);
  if (const MessagePtr last =
          fillLastMsg ? getNewestMessage(session.sessionId, /*includeNotices=*/true) : nullptr) {
    session.lastMsgId = last->msgId;
    session.lastMsgTime = last->timestamp;
  }
  // The counts that the record holds are the rows', which give them again.
  const auto guard = lock();
  auto transaction = beginTransaction();
  // The commit comes last in the chain: it is reached only when the row was written and its counts
  // were made again.
  return insertOrReplace("Session", sessionToColumns(session)) > 0 &&
         recountSession(*this, session.sessionId) && transaction.commit();
}

bool TChatDb::saveSessionList(const SessionList& sessions, bool fillLastMsg) {
  return !sessions.empty() && writeEach(sessions, [&](const SessionPtr& session) {
    // A null, unloaded or nameless session is passed over as a success, so it does not fail the
    // list; an empty list does.
    const bool skipped = !session || !session->loaded || session->sessionId.empty();
    return skipped || saveSession(*session, fillLastMsg);
  });
}

bool TChatDb::updateSession(std::string_view sessionId,
                            const std::map<std::string, std::string>& columns) {
  if (sessionId.empty()) {
    LOG_INFO << "updateSession sessionId is null";
    return false;
  }
  const sqlitedb::ColumnMap known =
      sqlitedb::pickColumns(columns,
                            {"myQuarid", "talkerQuarid", "title", "titlePinyin", "lastMsgId",
                             "msgTableName", "ext", "draft", "stickMsgId", "avatar"},
                            {"chatType", "status", "lastEventSeqId", "syncMethod", "myCardId",
                             "lastMsgTime", "lastSyncTime"});
  // Zero passes here, while `updateSessionLastMsgProperties` takes it for a failure.
  return update("Session", known, withId(sessionId)) >= 0;
}

bool TChatDb::updateSessionLastMsgProperties(const MessagePtr& message) {
  if (!message) {
    LOG_INFO << "updateSessionLastMsgProperties msg is null";
    return false;
  }
  return update("Session", {{"lastMsgId", message->msgId}, {"lastMsgTime", message->timestamp}},
                withId(message->sessionId)) > 0;
}

bool TChatDb::refreshSessionLastMsg(std::string_view sessionId) {
  const auto guard = lock();
  // A topic has no Session row and only replies, all of which the search would walk in vain.
  if (!hasRows("select 1 from Session" + withId(sessionId))) return false;
  // Without any message the row keeps the pointer it had, and the result is false.
  const MessagePtr last = getNewestMessage(sessionId, /*includeNotices=*/true);
  return last && updateSessionLastMsgProperties(last);
}

bool TChatDb::deleteSession(std::string_view sessionId) {
  return !sessionId.empty() && execSql("delete from Session" + withId(sessionId));
}

}  // namespace lvrx
