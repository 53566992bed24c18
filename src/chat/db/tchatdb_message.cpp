#include "chat/db/messagefilter.h"
#include "chat/db/tchatdb.h"
#include "chat/model/tmessage.h"
#include "tdb/columns.h"

namespace lvrx {
namespace {

using sqlitedb::Column;
using sqlitedb::ColumnMap;
using sqlitedb::field;
using sqlitedb::Sql;
using sqlitedb::Write;

constexpr Column<TMessage> kMessageColumns[] = {
    field<&TMessage::sessionId>("sessionId"),
    field<&TMessage::chatType>("chatType"),
    field<&TMessage::from>("from"),
    field<&TMessage::to>("to"),
    field<&TMessage::msgId>("msgId"),
    field<&TMessage::seqId>("seqId"),
    field<&TMessage::msgType>("msgType"),
    field<&TMessage::bodyType>("bodyType"),
    field<&TMessage::readed>("readed"),
    field<&TMessage::timestamp>("timestamp"),
    field<&TMessage::content>("content"),
    field<&TMessage::fileFormat>("fileFormat"),
    field<&TMessage::eventType>("eventType"),
    field<&TMessage::aliveStatus>("aliveStatus"),
    field<&TMessage::status>("status"),
    field<&TMessage::ackStatus>("ackStatus"),
    field<&TMessage::priority>("priority"),
    field<&TMessage::deliveredToReceiver>("deliveredToReceiver"),
    field<&TMessage::ext>("ext", Write::IfSet),
    field<&TMessage::parentMsgId>("parentMsgId", Write::IfSet),
    field<&TMessage::lastReplyMsgId>("lastReplyMsgId", Write::IfSet),
    field<&TMessage::lastReplyMsgTime>("lastReplyMsgTime", Write::IfPositive),
    field<&TMessage::replyCount>("replyCount"),
    field<&TMessage::unreadReplyCount>("unreadReplyCount", Write::Never),
    field<&TMessage::atQuarids>("atQuarids", Write::IfSet),
    field<&TMessage::lastSyncTimestamp>("lastSyncTimestamp", Write::IfPositive),
    field<&TMessage::nickName>("nickName", Write::IfSet),
    field<&TMessage::arrivalEventSeqId>("arrivalEventSeqId", Write::IfPositive),
    field<&TMessage::arrivalGateway>("arrivalGateway", Write::IfSet),
};
static_assert(std::size(kMessageColumns) == toNumber(MessageColumn::ArrivalGateway) + 1);

}  // namespace

MessagePtr TChatDb::readMessageRow(const sqlitedb::Row& row) {
  return rowReader(kMessageColumns)(row);
}

ColumnMap TChatDb::messageToColumns(const TMessage& message) {
  return toColumns(kMessageColumns, message);
}

ColumnMap TChatDb::messageToSelectedColumns(const TMessage& message,
                                            const std::set<MessageColumn>& selected) {
  ColumnMap columns;
  for (const MessageColumn which : selected) {
    if (which > MessageColumn::ArrivalGateway) continue;
    const Column<TMessage>& column = kMessageColumns[toNumber(which)];
    sqlitedb::ColumnValue value = column.value(message);
    if (which == MessageColumn::LastReplyMsgTime || isWritten(column.write, value)) {
      columns.emplace(column.name, std::move(value));
    }
  }
  return columns;
}

bool TChatDb::queryOneMessage(const Sql& query, MessagePtr& out) {
  return queryOne(query, readMessageRow, out);
}

bool TChatDb::queryMessageList(const Sql& query, MessageList& out) {
  MessageList rows;
  if (!queryList(query, readMessageRow, rows)) return false;
  out.insert(out.begin(), rows.rbegin(), rows.rend());
  return true;
}

Sql TChatDb::selectFromAllShards(std::string_view what, const Sql& condition) {
  std::string text;
  for (int shard = 0; shard < kShardCount; ++shard) {
    text.append(shard == 0 ? "select " : " union all select ").append(what).append(" from ");
    text.append(messageTable(shard)).append(" ").append(condition.text());
  }
  return Sql(std::move(text), condition.values());
}

MessagePtr TChatDb::getMessage(std::string_view sessionId, std::string_view msgId) {
  MessagePtr message;
  if (!msgId.empty()) {
    queryOneMessage({"select * from " + messageTable(sessionId) + " where msgId = ?", msgId},
                    message);
  }
  return message;
}

MessagePtr TChatDb::getMessageWithoutContent(std::string_view sessionId, std::string_view msgId) {
  // Every column in the row's order, so that the row reader takes it, with '' for the content.
  // Never destroyed: a worker may still read it while the process exits.
  static const std::string& kColumns = *new std::string([] {
    std::string columns;
    for (const Column<TMessage>& column : kMessageColumns) {
      if (!columns.empty()) columns += ", ";
      columns +=
          column.name == "content" ? std::string("''") : "\"" + std::string(column.name) + "\"";
    }
    return columns;
  }());
  MessagePtr message;
  if (!msgId.empty()) {
    queryOneMessage(
        {"select " + kColumns + " from " + messageTable(sessionId) + " where msgId = ?", msgId},
        message);
  }
  return message;
}

bool TChatDb::getLastMessage(std::string_view sessionId, MessagePtr& out, bool includeAll,
                             std::string_view parentId, bool bySeqId, bool withMentions,
                             bool includeNotices) {
  if (sessionId.empty()) return false;
  MessageFilter filter(sessionId);
  filter.liveUnless(includeAll).under(parentId);
  if (bySeqId) filter.mentions(withMentions);
  if (!includeNotices) filter.where({"bodyType <> ?", BodyType::Notice});
  return queryOneMessage(filter.rows(bySeqId ? Sql("order by") + kPageOrderNewestFirst + "limit 1"
                                             : Sql("order by timestamp desc limit 1")),
                         out);
}

MessagePtr TChatDb::getNewestMessage(std::string_view sessionId, bool includeNotices) {
  MessagePtr message;
  getLastMessage(sessionId, message, /*includeAll=*/false, /*parentId=*/{}, /*bySeqId=*/false,
                 /*withMentions=*/false, includeNotices);
  return message;
}

}  // namespace lvrx
