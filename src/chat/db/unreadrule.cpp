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

// The test of `wouldCount` but for the read mark, for the rows of the account `own`.
Sql ofOthers(std::string_view own) {
  return notOwn(own) +
         Sql("and bodyType <> ? and msgType <> ?", BodyType::Command, MsgType::Notification);
}

// The test of `wouldCount`. "readed is not 1" is the condition of the partial index on unread rows,
// word for word.
Sql unreadOfOthers(std::string_view own) { return Sql("readed is not 1 and") + ofOthers(own); }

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
Sql notOwn(std::string_view own) { return {R"("from" <> ? collate nocase)", own}; }

Sql countingCondition(std::string_view own) {
  return inState(AliveStatus::Live) + "and" + unreadOfOthers(own);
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
