#include "chat/db/tdbtopic.h"

#include "chat/model/seqid.h"
#include "chat/model/tmessage.h"
#include "chat/model/ttopic.h"
#include "common/ids.h"
#include "tdb/columns.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

using sqlitedb::field;
using sqlitedb::Sql;
using sqlitedb::Write;

constexpr std::string_view kTable = "Topic";

constexpr sqlitedb::Column<TTopic> kColumns[] = {
    field<&TTopic::sessionId>("sessionId"),
    field<&TTopic::myQuarid>("myQuarid", Write::IfSet),
    field<&TTopic::proposerQuarid>("proposerQuarid", Write::IfSet),
    field<&TTopic::receiverQuarids>("receiverQuarids", Write::IfSet),
    field<&TTopic::ccQuarids>("ccQuarids", Write::IfSet),
    field<&TTopic::title>("title", Write::IfSet),
    field<&TTopic::titlePinyin>("titlePinyin", Write::IfSet),
    field<&TTopic::createTime>("createTime", Write::IfPositive),
    field<&TTopic::unreadReplyCount>("unreadReplyCount", Write::Never),
    field<&TTopic::replyCount>("replyCount"),
    field<&TTopic::status>("status"),
    field<&TTopic::aliveStatus>("aliveStatus"),
    field<&TTopic::lastEventSeqId>("lastEventSeqId", Write::IfSet),
    field<&TTopic::lastMsgTime>("lastMsgTime", Write::IfSet),
    field<&TTopic::lastMsgId>("lastMsgId", Write::IfSet),
    field<&TTopic::content>("content", Write::IfSet),
    field<&TTopic::bodyType>("bodyType", Write::IfSet),
    field<&TTopic::ext>("ext", Write::IfSet),
    field<&TTopic::seqId>("seqId", Write::IfPositive),
    field<&TTopic::readed>("readed", Write::IfPositive),
    field<&TTopic::sessionStatus>("sessionStatus", Write::IfPositive),
    field<&TTopic::draft>("draft", Write::IfSet),
    field<&TTopic::msgTableName>("msgTableName", Write::Never),
};

Sql whereSession(std::string_view sessionId) { return {"where sessionId = ?", sessionId}; }

Sql selectTopics(const Sql& condition) { return "select * from Topic" + condition; }

Sql isLive() { return {"aliveStatus = ?", AliveStatus::Live}; }

Sql isBetween(int64_t lowest, int64_t highest) {
  return {"seqId between ? and ?", lowest, highest};
}

Sql isCheckpoint() { return {"seqId % ? = 0", kSeqIdStep}; }

Sql page(int64_t anchor, int limit, bool older) {
  return {older ? "seqId < ? order by seqId desc limit ?" : "seqId > ? order by seqId asc limit ?",
          anchor, limit};
}

sqlitedb::ColumnMap topicToColumns(const TTopic& topic) {
  sqlitedb::ColumnMap columns = toColumns(kColumns, topic);
  if (topic.msgTableName.empty()) columns["msgTableName"] = TChatDb::messageTable(topic.sessionId);
  return columns;
}

bool writeTopic(TChatDb& db, const TTopic& topic) {
  const sqlitedb::ColumnMap columns = topicToColumns(topic);
  const auto lock = db.lock();
  sqlitedb::Transaction transaction = db.beginTransaction();
  const int updated = db.update(kTable, columns, whereSession(topic.sessionId));
  return (updated > 0 || (updated == 0 && db.insert(kTable, columns) > 0)) &&
         recountTopic(db, topic.sessionId) && transaction.commit();
}

}  // namespace

TopicPtr TopicTable::readTopicRow(const sqlitedb::Row& row) {
  return sqlitedb::rowReader(kColumns)(row);
}

bool TopicTable::saveTopic(const TopicPtr& topic) {
  return topic && writeTopic(chatDbOfSession(topic->sessionId), *topic);
}

bool TopicTable::saveTopicList(const TopicList& topics) {
  const auto ownerOf = [](const TTopic& topic) { return getMyQuaridOfSession(topic.sessionId); };
  return writeByAccount(topics, ownerOf, writeTopic);
}

bool TopicTable::updateTopicSession(std::string_view sessionId,
                                    const std::map<std::string, std::string>& values) {
  if (sessionId.empty()) {
    LOG_INFO << "updateSession sessionId is null";
    return false;
  }
  const sqlitedb::ColumnMap columns =
      sqlitedb::pickColumns(values,
                            {"myQuarid", "proposerQuarid", "receiverQuarids", "ccQuarids", "title",
                             "titlePinyin", "lastMsgId", "content", "ext", "draft", "msgTableName"},
                            {"replyCount", "lastEventSeqId", "lastMsgTime", "bodyType", "seqId",
                             "aliveStatus", "status", "readed", "sessionStatus"});
  TChatDb& db = chatDbOfSession(sessionId);
  const auto lock = db.lock();
  sqlitedb::Transaction transaction = db.beginTransaction();
  return db.update(kTable, columns, whereSession(sessionId)) >= 0 && recountTopic(db, sessionId) &&
         transaction.commit();
}

bool TopicTable::setTopicSessionStatusBits(std::string_view sessionId, int32_t bits,
                                           int32_t status) {
  return chatDbOfSession(sessionId).execSql(
      Sql("update Topic set sessionStatus = (sessionStatus & ?) | ?", ~bits, status & bits) +
      whereSession(sessionId));
}

bool TopicTable::mergeTopicExt(std::string_view sessionId, const std::string& json) {
  return chatDbOfSession(sessionId).mergeExt(kTable, whereSession(sessionId), json);
}

void TopicTable::refreshTopicLastMessage(std::string_view sessionId) {
  TChatDb& db = chatDbOfSession(sessionId);
  const auto lock = db.lock();
  MessagePtr reply;
  if (!db.getLastMessage(sessionId, reply, /*includeAll=*/false, sessionPeer(sessionId),
                         /*bySeqId=*/false, /*withMentions=*/false, /*includeNotices=*/false)) {
    return;
  }
  db.update(kTable, {{"lastMsgId", reply->msgId}, {"lastMsgTime", reply->timestamp}},
            whereSession(sessionId));
}

bool TopicTable::markTimedOutTopicsFailed(std::string_view myQuarid, int64_t time) {
  return chatDb(myQuarid).execSql(
      {"update Topic set status = ? where status in (?, ?) and createTime < ?", SendStatus::Failed,
       SendStatus::New, SendStatus::Sending, time});
}

void TopicTable::markAllTopicsRead(std::string_view myQuarid) {
  chatDb(myQuarid).execSql("update Topic set readed = 1 where readed is not 1");
}

bool TopicTable::deleteTopic(std::string_view sessionId, bool removeRow) {
  const Sql action = removeRow ? Sql("delete from Topic")
                               : Sql("update Topic set aliveStatus = ?", AliveStatus::Trashed);
  return chatDbOfSession(sessionId).execSql(action + whereSession(sessionId));
}

bool TopicTable::getTopic(std::string_view sessionId, TopicPtr& out) {
  const Sql query = selectTopics(whereSession(sessionId));
  return chatDbOfSession(sessionId).queryOne(query, readTopicRow, out);
}

bool TopicTable::getLatestTopic(std::string_view myQuarid, TopicPtr& out) {
  return chatDb(myQuarid).queryOne(selectTopics("order by seqId desc limit 1"), readTopicRow, out);
}

void TopicTable::getAllTopics(std::string_view myQuarid, TopicList& out) {
  chatDb(myQuarid).queryList(selectTopics("order by lastMsgTime asc"), readTopicRow, out);
}

void TopicTable::getTopicPage(std::string_view myQuarid, int64_t anchor, int limit, bool older,
                              TopicList& out) {
  const Sql query = selectTopics("where" + isLive() + "and" + page(anchor, limit, older));
  chatDb(myQuarid).queryList(query, readTopicRow, out);
}

void TopicTable::getTopicReplyPage(std::string_view sessionId, int64_t anchor, int limit,
                                   bool older, MessageList& out) {
  const Sql query = "select * from " + TChatDb::messageTable(sessionId) + whereSession(sessionId) +
                    Sql("and aliveStatus <= ? and", AliveStatus::Burned) +
                    page(anchor, limit, older);
  chatDbOfSession(sessionId).queryList(query, TChatDb::readMessageRow, out);
}

bool TopicTable::getTopicsInSeqRange(std::string_view myQuarid, int64_t lowest, int64_t highest,
                                     TopicList& out, bool all) {
  Sql query = selectTopics("where" + isBetween(lowest, highest));
  if (!all) query += "and" + isLive();
  TopicList topics;
  if (!chatDb(myQuarid).queryList(query + "order by seqId asc", readTopicRow, topics)) return false;
  out.insert(out.begin(), topics.begin(), topics.end());
  return true;
}

int TopicTable::countTopicCheckpoints(std::string_view myQuarid, int64_t lowest, int64_t highest) {
  const Sql condition = "where" + isBetween(lowest, highest) + "and" + isCheckpoint();
  return chatDb(myQuarid).getRecordCount(kTable, condition);
}

int TopicTable::countTopicReplyCheckpoints(std::string_view sessionId, int64_t lowest,
                                           int64_t highest) {
  const Sql condition =
      whereSession(sessionId) + "and" + isBetween(lowest, highest) + "and" + isCheckpoint();
  return chatDbOfSession(sessionId).getRecordCount(TChatDb::messageTable(sessionId), condition);
}

int TopicTable::countUnreadTopics(std::string_view myQuarid) {
  return chatDb(myQuarid).getRecordCount(kTable, "where readed = 0");
}

int TopicTable::getTopicUnreadReplyCount(std::string_view myQuarid) {
  return chatDb(myQuarid).queryValue<int>("select sum(unreadReplyCount) from Topic").value_or(0);
}

}  // namespace lvrx
