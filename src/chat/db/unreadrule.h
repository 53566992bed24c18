// What is unread. This file alone decides whether a message counts in its session's unread count,
// and how a count that the server took is reconciled with the rows stored here. The counts, which
// `MessageTables::recount` alone writes from the rows, the counter commands, the session list and
// every event that carries a count follow it.
//
// A stored message counts while it is live, unread, not the account's own, and neither a command
// nor a notice. The same holds for a thread's replies, and for a topic's, in the count of their
// thread. Whether it counts when it arrives also depends on the moment: the session may be
// open on the screen, or blacklisted. That is decided once, on arrival, and kept in the row: a
// message that arrives uncounted is stored read. So whether a row counts follows from the row
// alone, after a restart too, and a count is the number of its rows that count.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "chat/db/messagefilter.h"
#include "chat/model/tmessage.h"

namespace lvrx::unread {

// What, besides the message, decides whether an arrival counts.
struct Moment {
  bool sessionOpen = false;        // The user has the session on the screen.
  bool senderBlacklisted = false;  // The session's status has the blacklist bit.
  // A clear heard here before covers the event that brings the message (`clearable`), as when a
  // pull brings it after a push told of the clear.
  bool clearedBefore = false;
};

// Whether the message is the account's own, wherever it was written. Addresses compare without
// case, as the stored ones do.
bool isOwn(const TMessage& message);
// Whether the stored row counts now.
bool counts(const TMessage& row);
// Whether `message`, arriving now, counts. One that does not is to be stored read.
bool countsOnArrival(const TMessage& message, const Moment& moment);

// The test of `counts` in SQL, for the rows of the account `own`.
sqlitedb::Sql countingCondition(std::string_view own);
// The same test as a text without parameters, for the row that a trigger calls `row` ("NEW" or
// "OLD"), or with `row` "" for each row of a statement's table, whatever its session: the account's
// own address is then the owner part of the row's session id, as `isOwn` takes it. None only when
// the text cannot be made.
std::optional<std::string> countingConditionOfRow(std::string_view row);
// The test of `isOwn` turned round: rows that the account `own` did not write.
sqlitedb::Sql notOwn(std::string_view own);
// Narrows `filter` to the rows that count, or to those that would but were revoked, burned or
// deleted here. The level (top-level messages or a thread's replies) is the caller's choice.
MessageFilter& counting(MessageFilter& filter, std::string_view sessionId);
MessageFilter& withdrawnUnread(MessageFilter& filter, std::string_view sessionId);
// Narrows `filter` to the rows that would count if they were unread; the test alone, for the rows
// of the account `own`.
MessageFilter& countingOnceUnread(MessageFilter& filter, std::string_view sessionId);
sqlitedb::Sql countingOnceUnreadCondition(std::string_view own);

// The event that told of a clear of a session's count.
struct ClearEvent {
  int64_t eventSeqId = 0;
  std::string gateway;  // Which numbered it; each gateway numbers its events apart.
};

// What a clear of a session's count covers: the rows that arrived by its event or an earlier one
// of the same gateway, and those that no event brought (history, and rows stored before arrivals
// were numbered). What a later event brought stays as it is, so a clear that comes late, by a pull
// and after a restart too, leaves newer messages unread. A row that another gateway's event
// brought, as a group's behind a gateway of its own does, cannot be told apart by number: it came
// before the clear was heard here, and is covered. A clear of no known event covers all.
sqlitedb::Sql coveredByClear(const ClearEvent& clear);
// Whether a clear, heard before the message comes, can cover it: a top-level message without
// mentions that a numbered event brings. Only a clear by the same gateway's numbering does.
bool clearable(const TMessage& message);

// A count from the server may hold messages that are not stored here, as on a device that logs in
// for the first time, or behind a gap that a pull left: that part is kept apart from the rows
// (`MessageTables::UnreadParts`). When a fetch stores them, they are history and stored read; so
// the newest of those that would count, as many as that part holds, are unread after all and the
// part shrinks by them (`MessageTables::countHistoryInCount`), and no later arrival counts them
// again. Rows that a fetch brings back after they were removed here, as a departure replayed on a
// later device removes what it then held, are history too: their read marks went with the rows.
// Then every count agrees once the rows are here.

// The counting top-level messages of each session of the account, taken when a count request
// leaves: the server's answer may include each of them, and may or may not include what arrives
// while the answer is on its way.
using Mark = std::set<std::string>;  // Message ids.

// One session's count from the server, with what is stored here.
struct ServerCount {
  int64_t server = 0;     // The server's count.
  int64_t held = 0;       // Rows that counted when the request left, and count still.
  int64_t arrived = 0;    // Rows that count now and did not when the request left.
  int64_t withdrawn = 0;  // Unread rows withdrawn here, which the server may not know of.
  // Rows stored read as they came, blacklisted or on the screen, that no clear covered since: the
  // server, which knows of neither, may count them.
  int64_t storedRead = 0;
  // The session is blacklisted here, which the server does not know: what arrives is stored read.
  bool blacklisted = false;
};

// The session's count. What the server counts beyond the rows held here is taken first for the
// arrivals that crossed the request, which are counted once whether or not the server had them,
// then for the rows withdrawn here, then for the rows stored read as they came, which stand for
// their messages and stay read, and the rest for messages not stored here yet. What the server
// counts below the rows held here, another device has read. A number alone cannot tell an arrival
// that the server had not counted yet from a message not stored here: with both, the count is one
// too low for each such arrival. A blacklisted session counts nothing beyond its rows here: what
// the server counts beyond them came, or will come, while it was blacklisted.
int64_t reconcile(const ServerCount& count);

}  // namespace lvrx::unread
