/*
 * Turns Session rows, joined with their contact or group, into session objects, and a session
 * object into the columns to write. One column table serves both directions. A query is built for
 * single sessions or for groups around the caller's condition; each row then passes through
 * `readSessionRow`, which reads the session's own columns first and lets the peer's data override
 * or complete them. Listing, lookup by id and the unread total all take this path, so they see the
 * same title, status and contact type.
 */
#include <limits>

#include "chat/db/tchatdb.h"
#include "chat/db/tdbgroup.h"
#include "chat/model/tgroup.h"
#include "chat/model/tsession.h"
#include "common/json.h"
#include "tdb/columns.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

using sqlitedb::Column;
using sqlitedb::field;
using sqlitedb::Row;
using sqlitedb::Sql;
using sqlitedb::Write;

// The order here is the order of the select list and of the reading by position. An entry with a
// name alone holds its place in both, with no member to fill. The two counts are read but not
// written from the object, as they are derived from the message rows.
constexpr Column<TSession> kSessionColumns[] = {
    field<&TSession::sessionId>("sessionId"),
    field<&TSession::myQuarid>("myQuarid"),
    field<&TSession::chatType>("chatType"),
    field<&TSession::talkerQuarid>("talkerQuarid"),
    field<&TSession::title>("title", Write::IfSet),
    field<&TSession::titlePinyin>("titlePinyin"),
    field<&TSession::lastMsgId>("lastMsgId"),
    field<&TSession::lastMsgTime>("lastMsgTime"),
    field<&TSession::unreadCount>("unreadCount", Write::Never),
    field<&TSession::msgTableName>("msgTableName"),
    field<&TSession::status>("status"),
    {"lastEventSeqId"},
    {"syncMethod"},
    {"myCardId"},
    field<&TSession::ext>("ext"),
    field<&TSession::draft>("draft"),
    field<&TSession::stickMsgId>("stickMsgId"),
    field<&TSession::groupAtMsgCount>("groupAtMsgCount", Write::Never),
    field<&TSession::avatar>("avatar", Write::IfSet),
    field<&TSession::lastSyncTime>("lastSyncTime", Write::Never),
};

// Both joins give the peer's columns, of which the first is its address, and then the Session row.
enum PeerColumn { kAddress, kName, kNamePinyin, kType, kStatus, kAvatar, kGroupChatType = 20 };

// Names the Session columns: in the file of a later version "s.*" may hold more of them.
std::string selectJoined(std::string_view peerColumns, std::string_view join) {
  // The peer's columns stand first and the session's last, so that the reader can find the latter
  // from the end, however many the peer has.
  std::string text = std::string("select ").append(peerColumns);
  for (const Column<TSession>& column : kSessionColumns) text.append(", s.").append(column.name);
  return text.append(" from Session s left join ").append(join);
}

// The selected columns follow `PeerColumn`. The left join keeps a session that has no contact: its
// address is then null and `addContact` is not called.
std::string contactJoin() {
  return selectJoined("c.quarid, c.name, c.namePinyin, c.type, c.status, c.avatar",
                      "Contact c on s.talkerQuarid = c.quarid and s.myQuarid = c.myQuarid");
}

std::string groupJoin() {
  // "g.*" is read by position: chatType is the 21st column of GroupInfo, hence `kGroupChatType` =
  // 20. Upgrade steps append their columns in the same order, so this holds for upgraded files
  // too.
  return selectJoined("g.*",
                      "GroupInfo g on s.talkerQuarid = g.groupQuarid and s.myQuarid = g.myQuarid");
}

// Marks a single session whose `ext` was looked at and holds no integer contactType.
constexpr ContactType kContactTypeNotInExt{-1};

// A fallback for what the peer's row did not settle: a type above Unknown stays as it is.
void resolveContactType(TSession& session) {
  if (session.contactType > ContactType::Unknown || session.ext.empty()) return;
  if (session.chatType != ChatType::Single) {
    session.contactType = ContactType::Group;
    return;
  }
  const Json::Value type = member(parseJsonOrNull(session.ext), "contactType");
  // The check comes first because `asInt` throws on a value such as the text "3".
  session.contactType = type.isInt() ? ContactType{type.asInt()} : kContactTypeNotInExt;
}

void addContact(TSession& session, const Row& row) {
  session.contactType = row.get<ContactType>(kType);
  session.status = contactSessionStatus(row.getInt(kStatus), session.status);
  if (!row.getText(kAvatar).empty()) session.avatar = row.getText(kAvatar);
  // Title and pinyin change together or not at all: a contact without a name leaves the stored
  // pair in place.
  if (row.getText(kName).empty()) return;
  session.title = row.getText(kName);
  session.titlePinyin = row.getText(kNamePinyin);
}

void addGroup(TSession& session, const Row& row) {
  session.contactType = ContactType::Group;
  session.groupInfo = GroupTable::groupFromRow(row);
  // A session carries its group with the chat type as stored and without these two fields.
  session.groupInfo->chatType = row.get<ChatType>(kGroupChatType);
  session.groupInfo->memberTimestamp = 0;
  session.groupInfo->config.clear();
  // The session's own pinned message wins over the group's.
  if (session.stickMsgId.empty()) session.stickMsgId = session.groupInfo->stickMsgId;
}

void readSessionRow(TSession& session, const Row& row, void (*addPeer)(TSession&, const Row&)) {
  // The offset is what remains before the session's 20 columns: with a contact 26 - 20 = 6, with a
  // group's 24 columns 44 - 20 = 24. This must precede `addPeer`, which works on the stored status
  // and pinned message.
  readColumns(kSessionColumns, row, session, row.columnCount() - std::ssize(kSessionColumns));
  session.contactType = ContactType::Unknown;
  if (!row.getText(kAddress).empty()) addPeer(session, row);
  session.status = withStatus(session.status, kStatusStranger, false);
  resolveContactType(session);
}

SessionPtr readSingleSessionRow(const Row& row) {
  auto session = std::make_shared<SingleSession>();
  readSessionRow(*session, row, addContact);
  session->groupAtMsgCount = 0;
  return session;
}

SessionPtr readGroupSessionRow(const Row& row) {
  auto session = std::make_shared<TSession>();
  readSessionRow(*session, row, addGroup);
  return session;
}

// The queries for the sessions, of the chat types that are listed at all, whose row `s` passes
// `test`.
Sql singleSessions(const Sql& test) {
  // `test` is a bare condition put after "and". A top-level "or" in it would need parentheses, as
  // "and" binds tighter and the chat type would then restrict only its first part.
  return contactJoin() + Sql("where s.chatType = ? and", ChatType::Single) + test;
}

Sql groupSessions(const Sql& test) {
  return groupJoin() +
         Sql("where s.chatType in (?, ?, ?, ?) and", ChatType::Group, ChatType::CGroup,
             ChatType::DGroup, ChatType::NGroup) +
         test;
}

bool listSessions(TChatDb& db, const Sql& test, SessionList& out) {
  // SQLite sorts nulls last in descending order, so sessions without a contact end the singles.
  const Sql singles = singleSessions(test) + "order by c.src desc";
  // A comparison yields 0 or 1 and sorts ascending: NGroup (1, 0) comes last, DGroup (0, 1) before
  // it, the other groups (0, 0) first, each by newest message.
  const Sql groups =
      groupSessions(test) + Sql("order by s.chatType = ?, s.chatType = ?, s.lastMsgTime desc",
                                ChatType::NGroup, ChatType::DGroup);
  const auto guard = db.lock();
  return db.forEachRow(singles, [&](const Row& row) {
    out.push_back(readSingleSessionRow(row));
  }) && db.forEachRow(groups, [&](const Row& row) { out.push_back(readGroupSessionRow(row)); });
}

}  // namespace

sqlitedb::ColumnMap TChatDb::sessionToColumns(const TSession& session) {
  sqlitedb::ColumnMap columns = toColumns(kSessionColumns, session);
  // An empty title is not written, so its pinyin must not be either, or the two would part.
  if (session.title.empty()) columns.erase("titlePinyin");
  return columns;
}

bool TChatDb::getSessions(std::string_view myQuarid, SessionList& out, ArchiveStatus filter) {
  Sql test("s.myQuarid = ?", myQuarid);
  // A filter below Active adds no condition and lists archived and other sessions alike.
  if (filter >= ArchiveStatus::Active) {
    test += {"and (s.status & ?) = ?", kStatusArchived,
             filter == ArchiveStatus::Active ? 0 : kStatusArchived};
  }
  const bool listed = listSessions(*this, test, out);
  LOG_INFO << "getSessions qurid: " << myQuarid
           << " =====finished, sessionList.size:" << out.size();
  return listed;
}

SessionPtr TChatDb::getSession(std::string_view sessionId) {
  const Sql test("s.sessionId = ?", sessionId);
  SessionPtr session;
  if (!queryOne(singleSessions(test), readSingleSessionRow, session)) {
    queryOne(groupSessions(test), readGroupSessionRow, session);
  }
  return session;
}

int TChatDb::getTotalUnreadCount(std::string_view myQuarid) {
  SessionList unread;
  listSessions(*this, {"s.myQuarid = ? and s.unreadCount > 0", myQuarid}, unread);
  int64_t total = 0;
  for (const SessionPtr& session : unread) {
    // Tested here and not in the query, because reading a row may change its status by the
    // contact's.
    if (!hasStatus(session->status, kStatusNoDisturb)) total += session->unreadCount;
  }
  // Summed in 64 bits and capped: two sessions of 2000000000 give 2147483647, not a negative
  // number.
  return static_cast<int>(std::min<int64_t>(total, std::numeric_limits<int>::max()));
}

}  // namespace lvrx
