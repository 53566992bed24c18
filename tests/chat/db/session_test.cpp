#include "chat/db/messagefixture.h"
#include "chat/model/tgroup.h"

namespace lvrx::test {
namespace {

class Sessions : public MessageDbTest {
 protected:
  void save(const std::string& peer, ChatType type,
            const std::map<std::string, std::string>& columns = {}) {
    ASSERT_TRUE(chat().saveSessionList({session(kMe + ":" + peer, type)}, false));
    chat().updateSession(kMe + ":" + peer, columns);
    // The rows give the count; a file of an older version may hold any.
    if (const auto count = columns.find("unreadCount"); count != columns.end()) {
      chatSql("update Session set unreadCount = " + count->second + " where sessionId = '" + kMe +
              ":" + peer + "'");
    }
  }
  SessionPtr get(const std::string& peer) { return chat().getSession(kMe + ":" + peer); }

  std::string listed(ArchiveStatus filter) {
    SessionList sessions;
    EXPECT_TRUE(chat().getSessions(kMe, sessions, filter));
    std::string peers;
    for (const SessionPtr& each : sessions) peers += each->talkerQuarid + " ";
    return peers;
  }
};

TEST_F(Sessions, ARowSurvivesARestart) {
  const SessionPtr saved = session(kSession, ChatType::DGroup);
  saved->title = "It's \"你\"";
  saved->titlePinyin = "ni";
  saved->lastMsgId = "m";
  saved->lastMsgTime = 1700000000123;
  saved->unreadCount = 3;
  saved->status = kStatusStranger | kStatusVip;
  saved->ext = "{}";
  saved->draft = "+8613";
  saved->stickMsgId = "007";
  saved->groupAtMsgCount = 4;
  saved->lastSyncTime = 5;
  const SessionPtr removed = session(kOtherShardSession);
  removed->loaded = false;
  EXPECT_FALSE(chat().saveSessionList({}, true));
  ASSERT_TRUE(chat().saveSessionList({nullptr, removed, session(""), saved}, true));
  EXPECT_EQ(saved->msgTableName, kTable);

  restart();
  // The counts are the rows', and the session has none: the record's are not written.
  EXPECT_EQ(chatSql("select * from Session"),
            kSession + "|" + kMe + "|4|ab@example.com|It's \"你\"|ni|m|1700000000123|0|" + kTable +
                "|1026|NULL|NULL|NULL|{}|+8613|007|0|NULL|0");
  const SessionPtr read = chat().getSession(kSession);
  EXPECT_EQ(std::tie(read->title, read->lastMsgTime, read->status, read->draft),
            std::tie(saved->title, saved->lastMsgTime, kStatusVip, saved->draft));

  ASSERT_TRUE(db.saveMessage(message("newest", 9)));
  ASSERT_TRUE(chat().saveSessionList({saved}, true));
  EXPECT_EQ(chatSql("select lastMsgId, lastMsgTime from Session"), "newest|9");
  EXPECT_TRUE(chat().deleteSession(kSession));
  EXPECT_FALSE(chat().getSession(kSession) || chat().refreshSessionLastMsg(kSession));
}

TEST_F(Sessions, AnUpdateWritesOnlyKnownColumns) {
  save("a", ChatType::Single, {{"lastEventSeqId", "7"}});
  const std::string id = kMe + ":a";
  // The counts are the rows', which no update writes.
  EXPECT_TRUE(chat().updateSession(id, {{"lastEventSeqId", "many"},
                                        {"unreadCount", "9"},
                                        {"groupAtMsgCount", "9"},
                                        {"lastSyncTime", "1700000000123ms"},
                                        {"draft", "1e999"},
                                        {"sessionId", "x"}}));
  EXPECT_EQ(chatSql("select sessionId, lastEventSeqId, unreadCount, groupAtMsgCount, lastSyncTime,"
                    " draft from Session"),
            id + "|0|0|0|1700000000123|1e999");
  EXPECT_FALSE(chat().updateSession(id, {{"status = 1, title", "x"}}));
  EXPECT_FALSE(chat().updateSession("", {{"title", "x"}}));
  EXPECT_TRUE(chat().updateSession("unknown", {{"title", "x"}}));
}

TEST_F(Sessions, AreListedByKindAndFilteredByTheirOwnArchiveBit) {
  save("n", ChatType::NGroup, {{"lastMsgTime", "9"}});
  save("d", ChatType::DGroup, {{"lastMsgTime", "8"}, {"status", "64"}});
  save("g1", ChatType::Group, {{"lastMsgTime", "1"}});
  save("c2", ChatType::CGroup, {{"lastMsgTime", "2"}});
  save("g3", ChatType::Group, {{"lastMsgTime", "3"}});
  for (const char* peer : {"stranger", "own", "org"}) save(peer, ChatType::Single);
  save("topic", ChatType::Topic);
  chatSql("insert into Contact(quarid, myQuarid, src, status) values ('OWN', '" + kMe +
          "', 0, 64), ('org', '" + kMe + "', 1, 0)");

  EXPECT_EQ(listed(ArchiveStatus::Any), "org own stranger g3 c2 g1 d n ");
  EXPECT_EQ(listed(ArchiveStatus::Active), "org own stranger g3 c2 g1 n ");
  EXPECT_EQ(listed(ArchiveStatus::Archived), "d ");
  EXPECT_FALSE(get("topic"));

  chatSql("drop table GroupInfo");
  SessionList sessions;
  EXPECT_FALSE(chat().getSessions(kMe, sessions, ArchiveStatus::Any));
}

TEST_F(Sessions, TakeWhatTheirContactHas) {
  for (const char* peer : {"named", "nameless", "stranger"}) {
    save(peer, ChatType::Single,
         {{"title", "t"},
          {"titlePinyin", "tp"},
          {"avatar", "a"},
          {"status", "16"},
          {"unreadCount", "3"},
          {"ext", R"({"contactType":3})"}});
  }
  save("negative", ChatType::Single, {{"unreadCount", "-2"}, {"ext", "[]"}});
  save("bare", ChatType::Single);
  chatSql(
      "insert into Contact(quarid, myQuarid, name, namePinyin, avatar, type, status) values"
      " ('named', '" +
      kMe + "', 'N', 'np', 'A', 4, 1030), ('nameless', '" + kMe + "', '', 'np', '', 0, 0)");

  const auto shown = [&](const char* peer) {
    const SessionPtr s = get(peer);
    EXPECT_TRUE(std::dynamic_pointer_cast<SingleSession>(s));
    return testing::PrintToString(
        std::tuple(s->title + s->titlePinyin + s->avatar, toNumber(s->contactType), s->status));
  };
  EXPECT_EQ(shown("named"), R"(("NnpA", 4, 6))");
  EXPECT_EQ(shown("nameless"), R"(("ttpa", 3, 0))");
  EXPECT_EQ(shown("stranger"), R"(("ttpa", 3, 16))");
  EXPECT_EQ(shown("negative"), R"(("", -1, 0))");
  EXPECT_EQ(shown("bare"), R"(("", 0, 0))");
  EXPECT_EQ(chat().getTotalUnreadCount(kMe), 6)
      << "the muted contact and the negative count are left out";
}

TEST_F(Sessions, AreReadFromTheFileOfALaterVersion) {
  save("a", ChatType::Single, {{"draft", "d"}});
  save("g", ChatType::Group, {{"draft", "d"}});
  chatSql("alter table Session add later; alter table GroupInfo add later; pragma user_version=25");
  restart();
  EXPECT_EQ(listed(ArchiveStatus::Any), "a g ");
  EXPECT_EQ(get("a")->draft + get("g")->draft, "dd");
}

TEST_F(Sessions, CarryTheirGroup) {
  save("known", ChatType::CGroup, {{"title", "own title"}});
  save("unknown", ChatType::CGroup);
  chatSql(
      "insert into GroupInfo(groupQuarid, myQuarid, groupName, admins, config, chatType, "
      "stickMsgId)"
      " values ('known', '" +
      kMe + "', 'G', 'a,b,', 'c', 0, '007')");

  const SessionPtr known = get("known");
  ASSERT_TRUE(known->groupInfo);
  EXPECT_EQ(std::tie(known->title, known->stickMsgId, known->contactType),
            std::tuple("own title", "007", ContactType::Group));
  const TGroup& group = *known->groupInfo;
  EXPECT_EQ(std::tie(group.groupName, group.config, group.chatType),
            std::tuple("G", "", ChatType{0}));
  EXPECT_THAT(group.admins, testing::ElementsAre("a", "b"));
  EXPECT_FALSE(get("unknown")->groupInfo);
  EXPECT_EQ(get("unknown")->contactType, ContactType::Unknown);
}

}  // namespace
}  // namespace lvrx::test
