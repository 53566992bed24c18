// Rows of the chat database with just the columns that the search index looks at.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "chat/db/tchatdb.h"
#include "common/json.h"
#include "common/jsonobject.h"
#include "common/pinyin.h"

namespace lvrx::test {

// Each call inserts or replaces a row of the account `me`; `more` adds or overrides columns.
class SearchableRows {
 public:
  using Text = const std::string&;
  using Columns = sqlitedb::ColumnMap;

  // Keeps a reference, so the database must outlive this object.
  SearchableRows(TChatDb& chat, std::string me) : chat_(chat), me_(std::move(me)) {}

  // For the account "a@x" and the peer "b@x" this is "a@x:b@x". The same id picks the message
  // table, so rows built here agree on it.
  std::string sessionId(Text peer) const { return me_ + ":" + peer; }

  void text(Text peer, Text id, Text text, Columns more = {}) {
    message(peer, id, BodyType::Text, "content", jsonObject({{"text", text}}), more);
  }
  void file(Text peer, Text id, Text description) {
    message(peer, id, BodyType::File, "content", jsonObject({{"desc", description}}), {});
  }
  // The subject goes into "ext" and not "content", which stays unset unless `more` gives it.
  void mail(Text peer, Text id, Text subject, Columns more = {}) {
    message(peer, id, BodyType::Mail, "ext", jsonObject({{"extTitle", subject}}), more);
  }

  // Counted as the engine counts it, so that a recount at opening leaves it as it is.
  void session(Text peer, Text title) {
    put("Session", {"title", "titlePinyin"}, title, {{"unreadCount", 0}},
        {{"sessionId", sessionId(peer)}, {"myQuarid", me_}, {"talkerQuarid", peer}});
  }
  // The topic's id takes the peer's place in the session id, so `text(id, ...)` writes messages
  // that belong to this topic.
  void topic(Text id, Text title, Columns more = {}) {
    put("Topic", {"title", "titlePinyin"}, title, more,
        {{"sessionId", sessionId(id)}, {"myQuarid", me_}});
  }
  void contact(Text address, Text name, Columns more = {}) {
    put("Contact", {"name", "namePinyin"}, name, more,
        {{"quarid", address}, {"myQuarid", me_}, {"type", ContactType::Person}});
  }
  void card(int id, Text name) {
    put("BizCard", {"name", "namePinyin"}, name, {}, {{"quarid", me_}, {"cardId", id}});
  }
  void group(Text address, Text name, Columns more = {}) {
    put("GroupInfo", {"groupName", "groupNamePinyin"}, name, more,
        {{"groupQuarid", address}, {"myQuarid", me_}, {"chatType", ChatType::DGroup}});
  }
  // Unlike the group's own row, this one has no account column; the group's address is what ties
  // it to the group.
  void member(Text group, Text address, Text name, Columns more = {}) {
    put("GroupMember", {"memberName", "memberNamePinYin"}, name, more,
        {{"groupQuarid", group}, {"memberQuarid", address}});
  }

 private:
  void message(Text peer, Text id, BodyType type, Text column, const Json::Value& body,
               Columns columns) {
    // `insert` leaves keys that are there already, so a column from `more` wins over these
    // defaults: with a "msgType" of its own, the row does not become Normal. The counter moves on
    // even when `more` brings a "timestamp".
    columns.insert({{"sessionId", sessionId(peer)},
                    {"msgId", id},
                    {"msgType", MsgType::Normal},
                    {"bodyType", type},
                    {"aliveStatus", AliveStatus::Live},
                    {"timestamp", ++time_},
                    {column, writeCompactJson(body)}});
    EXPECT_EQ(chat_.insertOrReplace(TChatDb::messageTable(sessionId(peer)), columns), 1);
  }

  void put(Text table, std::pair<const char*, const char*> nameColumns, Text name, Columns columns,
           Columns keys) {
    // `merge`, like `insert` below, adds only missing keys. The order of precedence is therefore
    // `more`, then the keys, then the name and its pinyin: a contact given a "type" in `more`
    // keeps it instead of becoming a Person.
    columns.merge(keys);
    columns.insert({{nameColumns.first, name}, {nameColumns.second, textToPinyin(name)}});
    EXPECT_EQ(chat_.insertOrReplace(table, columns), 1);
  }

  TChatDb& chat_;
  std::string me_;
  // Shared by all sessions: the first message gets 1, the next 2, so a later call means a later
  // message. Replacing a message also gives it a new time.
  int64_t time_ = 0;
};

}  // namespace lvrx::test
