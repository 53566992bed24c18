#include "chat/db/unreadrule.h"

#include <algorithm>

#include "common/ids.h"
#include "common/text.h"

namespace lvrx::unread {
namespace {

using sqlitedb::Sql;

bool wouldCount(const TMessage& row) {
  return !row.readed && !isOwn(row) && row.bodyType != BodyType::Command &&
         row.msgType != MsgType::Notification;
}

// A column of the row that a condition tests: of the statement's table for `row` "", else of the
// row that a trigger calls `row`.
std::string column(std::string_view row, std::string_view name) {
  return row.empty() ? std::string(name) : std::string(row).append(".").append(name);
}

// The rows that the account whose address `own` gives did not write.
Sql notOwnIn(std::string_view row, const Sql& own) {
  return Sql(column(row, R"("from")") + " <>") + own + "collate nocase";
}

// The test of `wouldCount` but for the read mark.
Sql ofOthers(std::string_view row, const Sql& own) {
  return notOwnIn(row, own) +
         Sql("and " + column(row, "bodyType") + " <> ? and " + column(row, "msgType") + " <> ?",
             BodyType::Command, MsgType::Notification);
}
Sql ofOthers(std::string_view own) { return ofOthers("", Sql("?", own)); }

// The test of `wouldCount`. "readed is not 1" is the condition of the partial index on unread rows,
// word for word.
Sql unreadOfOthers(std::string_view row, const Sql& own) {
  return Sql(column(row, "readed") + " is not 1 and") + ofOthers(row, own);
}
Sql unreadOfOthers(std::string_view own) { return unreadOfOthers("", Sql("?", own)); }

Sql countingIn(std::string_view row, const Sql& own) {
  return Sql(column(row, "aliveStatus") + " = " + std::to_string(toNumber(AliveStatus::Live))) +
         "and" + unreadOfOthers(row, own);
}

}  // namespace

bool isOwn(const TMessage& message) {
  return equalsIgnoreCase(message.from, sessionOwner(message.sessionId));
}

bool counts(const TMessage& row) { return row.aliveStatus == AliveStatus::Live && wouldCount(row); }

bool countsOnArrival(const TMessage& message, const Moment& moment) {
  return !moment.sessionOpen && !moment.senderBlacklisted && !moment.clearedBefore &&
         counts(message);
}

// The column compares without case too; this says so where the rule is.
Sql notOwn(std::string_view own) { return notOwnIn("", Sql("?", own)); }

Sql countingCondition(std::string_view own) { return countingIn("", Sql("?", own)); }

std::optional<std::string> countingConditionOfRow(std::string_view row) {
  // `sessionOwner`: what comes before the first separator, "" without one.
  const std::string sessionId = column(row, "sessionId");
  const Sql own("substr(" + sessionId + ", 1, instr(" + sessionId + ", ?) - 1)", kSessionSeparator);
  return sqlitedb::inlined(countingIn(row, own));
}

MessageFilter& counting(MessageFilter& filter, std::string_view sessionId) {
  return filter.where(countingCondition(sessionOwner(sessionId)));
}

Sql countingOnceUnreadCondition(std::string_view own) {
  return inState(AliveStatus::Live) + "and" + ofOthers(own);
}

MessageFilter& countingOnceUnread(MessageFilter& filter, std::string_view sessionId) {
  return filter.where(countingOnceUnreadCondition(sessionOwner(sessionId)));
}

MessageFilter& withdrawnUnread(MessageFilter& filter, std::string_view sessionId) {
  // A burn says that the message was read, which the server may not have taken from its count; a
  // move to the trash is this device's alone.
  const Sql state = "(" + inState(AliveStatus::Revoked) + "or" + inState(AliveStatus::Burned) +
                    "or" + inState(AliveStatus::Trashed) + "or" + inState(AliveStatus::Deleted) +
                    ")";
  return filter.where(state + "and" + unreadOfOthers(sessionOwner(sessionId)));
}

Sql coveredByClear(const ClearEvent& clear) {
  if (clear.eventSeqId <= 0) return Sql("1");
  const Sql byNumber("coalesce(arrivalEventSeqId, 0) <= ?", clear.eventSeqId);
  if (clear.gateway.empty()) return byNumber;
  // A row stored before arrivals kept their gateway has none, and is compared by number.
  return "(" + byNumber + Sql("or arrivalGateway <> ? collate nocase)", clear.gateway);
}

bool clearable(const TMessage& message) {
  return message.parentMsgId.empty() && message.atQuarids.empty() &&
         message.arrivalEventSeqId > 0 && !message.arrivalGateway.empty();
}

int64_t reconcile(const ServerCount& count) {
  int64_t beyond = std::max<int64_t>(count.server - count.held, 0);
  const int64_t crossed = std::min(beyond, count.arrived);
  beyond -= crossed;
  const int64_t withdrawn = std::min(beyond, count.withdrawn);
  beyond -= withdrawn;
  const int64_t storedRead = std::min(beyond, count.storedRead);
  const int64_t reconciled = count.server - crossed - withdrawn - storedRead + count.arrived;
  return count.blacklisted ? std::min(reconciled, count.held + count.arrived) : reconciled;
}

}  // namespace lvrx::unread
