#include <sqlite3.h>

#include <map>
#include <set>

#include "chat/db/messagefixture.h"
#include "chat/db/unreadrule.h"
#include "chat/model/ttopic.h"

namespace lvrx::test {
namespace {

using unread::Moment;

class Recount : public MessageDbTest {
 protected:
  void SetUp() override {
    MessageDbTest::SetUp();
    ASSERT_TRUE(chat().saveSessionList({session(kSession)}, false));
  }

  // A message of every kind, as its arrival stores it (`unread::countsOnArrival`).
  MessageList everyKind(const std::string& parentId = {}) {
    const struct {
      const char* why;
      void (*make)(TMessage&);
      Moment moment;
    } kKinds[] = {
        {"anothers", [](TMessage&) {}, {}},
        {"own, in another case", [](TMessage& m) { m.from = "ME@Example.com"; }, {}},
        {"a notice", [](TMessage& m) { m.msgType = MsgType::Notification; }, {}},
        {"a command", [](TMessage& m) { m.bodyType = BodyType::Command; }, {}},
        {"revoked", [](TMessage& m) { m.aliveStatus = AliveStatus::Revoked; }, {}},
        {"burned", [](TMessage& m) { m.aliveStatus = AliveStatus::Burned; }, {}},
        {"trashed", [](TMessage& m) { m.aliveStatus = AliveStatus::Trashed; }, {}},
        {"deleted", [](TMessage& m) { m.aliveStatus = AliveStatus::Deleted; }, {}},
        {"a placeholder", [](TMessage& m) { m.aliveStatus = AliveStatus::Placeholder; }, {}},
        {"read", [](TMessage& m) { m.readed = true; }, {}},
        {"from a blacklisted sender", [](TMessage&) {}, {.senderBlacklisted = true}},
        {"in an open session", [](TMessage&) {}, {.sessionOpen = true}},
        {"covered by a clear heard before", [](TMessage&) {}, {.clearedBefore = true}},
        {"with a mention", [](TMessage& m) { m.atQuarids = kMe; }, {}},
    };
    MessageList made;
    for (const auto& [why, make, moment] : kKinds) {
      made.push_back(message(parentId + why, std::ssize(made) + 1));
      made.back()->from = "bob@example.com";
      made.back()->parentMsgId = parentId;
      make(*made.back());
      if (!unread::countsOnArrival(*made.back(), moment)) made.back()->readed = true;
    }
    return made;
  }

  bool countedBySql(const TMessage& row) {
    return chat().hasRows(
        sqlitedb::Sql("select 1 from " + kTable + " where msgId = ? and", row.msgId) +
        unread::countingCondition(kMe));
  }
  // By the condition of the tally's triggers, which takes the own address from the session id.
  bool countedByTally(const TMessage& row) {
    return chat().hasRows(sqlitedb::Sql("select 1 from " + kTable + " where msgId = ? and " +
                                            unread::countingConditionOfRow("").value(),
                                        row.msgId));
  }

  // What the tally should hold, by `unread::counts` over every stored row, against what it holds:
  // "session|level|rows" for each level that a row counts in.
  std::pair<std::set<std::string>, std::set<std::string>> tallies() {
    std::map<std::pair<std::string, std::string>, int> expected;
    for (int shard = 0; shard < TChatDb::kShardCount; ++shard) {
      MessageList rows;
      chat().queryMessageList("select * from " + TChatDb::messageTable(shard), rows);
      for (const MessagePtr& row : rows) {
        const bool topLevel = row->parentMsgId.empty() && row->atQuarids.empty();
        if (unread::counts(*row) && (topLevel || !row->parentMsgId.empty()))
          ++expected[{row->sessionId, row->parentMsgId}];
      }
    }
    std::set<std::string> want, have;
    for (const auto& [level, rows] : expected)
      want.insert(level.first + "|" + level.second + "|" + std::to_string(rows));
    chat().forEachRow("select sessionId, level, rowCount from CountingRows",
                      [&](const sqlitedb::Row& row) {
                        have.insert(row.getText(0) + "|" + row.getText(1) + "|" + row.getText(2));
                      });
    return {want, have};
  }

  SessionPtr stored() { return chat().getSession(kSession); }
  // A single chat's record shows no mention count; the row keeps it.
  int mentionCount() { return std::stoi(chatSql("select groupAtMsgCount from Session")); }
};

// The rule in C++ and its condition in SQL agree on every kind of row, and the session's count and
// its thread's are the rows that count.
TEST_F(Recount, TheRuleAndItsConditionAgreeOnEveryKindOfRow) {
  ASSERT_TRUE(db.saveMessage(message("parent")));
  MessageList rows = everyKind();
  const MessageList replies = everyKind("parent");
  rows.insert(rows.end(), replies.begin(), replies.end());
  ASSERT_TRUE(db.saveMessageList(rows));
  int counting = 0;
  for (const MessagePtr& made : rows) {
    const MessagePtr row = db.getMessage(kSession, made->msgId);
    ASSERT_TRUE(row) << made->msgId;
    EXPECT_EQ(unread::counts(*row), countedBySql(*row)) << made->msgId;
    EXPECT_EQ(unread::counts(*row), countedByTally(*row)) << made->msgId;
    counting += unread::counts(*row) ? 1 : 0;
  }
  // Another's text, and another's text with a mention, at each level; the mention also counts
  // apart.
  EXPECT_EQ(counting, 4);
  EXPECT_EQ(stored()->unreadCount, 2 + 1 /* the parent */);
  EXPECT_EQ(mentionCount(), 1);
  EXPECT_EQ(db.getMessage(kSession, "parent")->unreadReplyCount, 2);
}

// Whatever a write does to the rows, the counts follow, and a record's count is never written.
TEST_F(Recount, EveryWriteOfRowsRecounts) {
  const auto counts = [&] {
    return std::pair(stored()->unreadCount, db.getMessage(kSession, "p")->unreadReplyCount);
  };
  const auto reply = [](const std::string& id) {
    MessagePtr made = message(id, 2);
    made->parentMsgId = "p";
    return made;
  };
  ASSERT_TRUE(db.saveMessageList({message("p"), message("a"), message("b"), reply("r")}));
  EXPECT_EQ(counts(), std::pair(3, 1));
  const struct {
    const char* why;
    std::function<bool()> write;
    std::pair<int, int> expected;
  } kWrites[] = {
      {"a move to the trash", [&] { return db.moveMessageToTrash(kSession, "a"); }, {2, 1}},
      {"a restore", [&] { return db.restoreMessagesFromTrash(kMe, {"a"}); }, {3, 1}},
      {"a delete of a reply",
       [&] { return db.deleteMessage(kSession, "r", true) != nullptr; },
       {3, 0}},
      {"a stale record saved",
       [&] {
         MessagePtr stale = message("b");
         stale->unreadReplyCount = 9;
         return db.saveMessage(stale);
       },
       {3, 0}},
      {"a read mark", [&] { return db.markMessagesRead(kSession, "", false); }, {0, 0}},
      {"a session saved from a record",
       [&] {
         SessionPtr record = session(kSession);
         record->unreadCount = 7;
         return chat().saveSessionList({record}, false);
       },
       {0, 0}},
  };
  for (const auto& [why, write, expected] : kWrites) {
    EXPECT_TRUE(write()) << why;
    EXPECT_EQ(counts(), expected) << why;
  }
}

// Whatever path writes a row, the tally that the recount reads is the number of rows that count, in
// each session and thread; rows of another session in the same table keep to theirs.
TEST_F(Recount, TheTallyIsItsRowsAfterEveryKindOfWrite) {
  const auto reply = [](const std::string& id, const std::string& parent,
                        const std::string& sessionId = kSession) {
    MessagePtr made = message(id, 3, sessionId);
    made->parentMsgId = parent;
    return made;
  };
  const auto others = [](MessageList rows) {
    for (const MessagePtr& row : rows) row->from = "bob@example.com";
    return rows;
  };
  ASSERT_TRUE(db.saveMessage(message("p")) && db.saveMessage(message("q")));
  MessageList kinds = everyKind();
  const MessageList replies = everyKind("p");
  kinds.insert(kinds.end(), replies.begin(), replies.end());
  const struct {
    const char* why;
    std::function<bool()> write;
  } kWrites[] = {
      {"rows of every kind", [&] { return db.saveMessageList(kinds); }},
      {"rows of a session in the same table and in another",
       [&] {
         return db.saveMessageList(
             others({message("n1", 1, kSameShardSession), reply("n2", "p", kSameShardSession),
                     message("n3", 1, kOtherShardSession)}));
       }},
      {"a lone save", [&] { return db.saveMessage(others({reply("r1", "p")})[0]); }},
      {"a row saved again, read",
       [&] {
         MessagePtr again = db.getMessage(kSession, "anothers");
         again->readed = true;
         return db.saveMessage(again);
       }},
      {"a read mark taken back",
       [&] {
         MessagePtr row = db.getMessage(kSession, "anothers");
         row->readed = false;
         return db.updateMessageColumns(row, {MessageColumn::Readed});
       }},
      {"a revoke",
       [&] {
         MessagePtr row = db.getMessage(kSession, "panothers");
         row->aliveStatus = AliveStatus::Revoked;
         return db.updateMessageColumns(row, {MessageColumn::AliveStatus});
       }},
      {"a reply moved to another thread",
       [&] {
         MessagePtr row = db.getMessage(kSession, "r1");
         row->parentMsgId = "q";
         return db.updateMessageListColumns({row}, {MessageColumn::ParentMsgId});
       }},
      {"a text that comes to mention the account",
       [&] {
         MessagePtr row = db.getMessage(kSameShardSession, "n1");
         row->atQuarids = kMe;
         return db.updateMessage(row);
       }},
      {"a status alone", [&] { return db.markTimedOutMessagesFailed(kSession, 100); }},
      {"a move to the trash", [&] { return db.moveMessageToTrash(kSession, "anothers"); }},
      {"a restore", [&] { return db.restoreMessagesFromTrash(kMe, {"anothers"}); }},
      {"a delete", [&] { return db.deleteMessage(kSession, "r1", true) != nullptr; }},
      {"a new id", [&] { return db.changeMessageId(*db.getMessage(kSession, "p"), "p2"); }},
      {"a thread read", [&] { return db.markMessagesRead(kSession, "p", false); }},
      {"a clear", [&] { return db.clearUnread(kSession, {}); }},
      {"new arrivals",
       [&] {
         return db.saveMessageList(others({message("m1"), reply("m2", "q")}));
       }},
      {"the session's history moved to the trash",
       [&] { return db.deleteSessionMessages(kSession, false); }},
      {"the trash emptied", [&] { return db.clearTrash(kMe); }},
      {"the rows of a session removed",
       [&] { return db.removeSessionMessages(kSameShardSession); }},
  };
  for (const auto& [why, write] : kWrites) {
    ASSERT_TRUE(write()) << why;
    const auto [want, have] = tallies();
    EXPECT_EQ(have, want) << why;
  }
  // The steps above had rows to count and to stop counting.
  EXPECT_THAT(tallies().second, testing::ElementsAre(kOtherShardSession + "||1"));
}

// The server's part holds what no row stands for; a clear ends it, and history that a fetch brings
// moves it into rows.
TEST_F(Recount, TheServersPartIsKeptApartFromTheRows) {
  ASSERT_TRUE(db.saveMessage(message("here")));
  ASSERT_TRUE(db.setUnreadParts(kSession, {.unread = 2, .mentions = 1}));
  EXPECT_EQ(std::pair(stored()->unreadCount, mentionCount()), std::pair(3, 1));

  MessagePtr history = message("history", 0);
  history->readed = true;
  ASSERT_TRUE(db.saveMessage(history) && db.noteFetchedFirst({history}));
  EXPECT_EQ(db.countHistoryInCount(kSession), std::vector<std::string>{"history"});
  EXPECT_EQ(db.unreadParts(kSession).unread, 1);
  EXPECT_EQ(stored()->unreadCount, 3);

  ASSERT_TRUE(db.clearUnread(kSession, {}));
  EXPECT_EQ(std::pair(stored()->unreadCount, mentionCount()), std::pair(0, 1));
  ASSERT_TRUE(db.markMessagesRead(kSession, "", /*withMentions=*/true));
  EXPECT_EQ(mentionCount(), 0);
}

// A clear leaves the rows with mentions unread for their own list, and the session's count
// without them; one that comes after the clear counts again.
TEST_F(Recount, AClearCoversTheMentionsStoredBeforeIt) {
  MessagePtr mention = message("mention");
  mention->atQuarids = kMe;
  ASSERT_TRUE(db.saveMessageList({message("plain"), mention}));
  EXPECT_EQ(std::pair(stored()->unreadCount, mentionCount()), std::pair(2, 1));
  ASSERT_TRUE(db.clearUnread(kSession, {}));
  EXPECT_EQ(std::pair(stored()->unreadCount, mentionCount()), std::pair(0, 1));
  MessagePtr later = message("later", 2);
  later->atQuarids = kMe;
  ASSERT_TRUE(db.saveMessage(later));
  EXPECT_EQ(std::pair(stored()->unreadCount, mentionCount()), std::pair(1, 2));
}

// A row with mentions counts in the session while it is unread, or once read on the mention list,
// until a clear covers it; one stored read, as history or as it came while the session was on the
// screen, counts nowhere, whomever it names.
TEST_F(Recount, ARowWithMentionsCountsUnreadOrReadOnItsList) {
  const auto mentioning = [](const std::string& msgId, const std::string& names, bool read) {
    MessagePtr made = message(msgId);
    made->atQuarids = names;
    made->readed = read;
    return made;
  };
  ASSERT_TRUE(db.saveMessageList({mentioning("history", kMe, true),
                                  mentioning("of another, history", "cat@example.com", true)}));
  EXPECT_EQ(std::pair(stored()->unreadCount, mentionCount()), std::pair(0, 0));
  ASSERT_TRUE(
      db.saveMessageList({mentioning("unread", kMe, false), mentioning("gone", kMe, false)}));
  EXPECT_EQ(std::pair(stored()->unreadCount, mentionCount()), std::pair(2, 2));
  ASSERT_TRUE(db.markMessagesRead(kSession, "", /*withMentions=*/true));
  EXPECT_EQ(std::pair(stored()->unreadCount, mentionCount()), std::pair(2, 0));
  ASSERT_TRUE(db.deleteMessage(kSession, "gone", true) != nullptr);
  EXPECT_EQ(std::pair(stored()->unreadCount, mentionCount()), std::pair(1, 0));
  ASSERT_TRUE(db.clearUnread(kSession, {}));
  EXPECT_EQ(std::pair(stored()->unreadCount, mentionCount()), std::pair(0, 0));
  EXPECT_EQ(chatSql("select count(*) from MentionsRead"), "0");

  // A newest row that the list read and that goes leaves its rowid to the next row, which was not.
  ASSERT_TRUE(db.saveMessage(mentioning("read on its list", kMe, false)));
  ASSERT_TRUE(db.markMessagesRead(kSession, "", /*withMentions=*/true));
  EXPECT_EQ(stored()->unreadCount, 1);
  ASSERT_TRUE(chat().execSql("delete from " + kTable + " where msgId = 'read on its list'"));
  ASSERT_TRUE(db.saveMessage(mentioning("later history", kMe, true)));
  ASSERT_TRUE(db.recount(kSession));
  EXPECT_EQ(stored()->unreadCount, 0);
}

// A session whose rows go, as a leave takes a group's, forgets which of them the mention list read:
// the rows stored later in their place, as the history fetched after a rejoin, may take their
// rowids, and one stored read counts nowhere.
TEST_F(Recount, RowsThatGoTakeTheirMentionReadMarksAlong) {
  for (const bool all : {true, false}) {
    MessagePtr mention = message(all ? "read on its list" : "read on its list, gone by time");
    mention->atQuarids = kMe;
    ASSERT_TRUE(db.saveMessage(mention));
    ASSERT_TRUE(db.markMessagesRead(kSession, "", /*withMentions=*/true));
    const std::string rowId = chatSql("select rowid from " + kTable);
    ASSERT_TRUE(all ? db.removeSessionMessages(kSession)
                    : db.removeSessionMessagesUntil(kSession, mention->timestamp));
    MessagePtr history = message(all ? "history" : "history, after the time");
    history->atQuarids = kMe;
    history->readed = true;
    ASSERT_TRUE(db.saveMessage(history));
    ASSERT_EQ(chatSql("select rowid from " + kTable), rowId) << all;  // Taken over.
    EXPECT_EQ(stored()->unreadCount, 0) << all;
    ASSERT_TRUE(db.removeSessionMessages(kSession));
  }
}

// A topic's count is its replies' that count, and the part of the server's count that the stored
// replies do not stand for, whoever wrote them.
TEST_F(Recount, ATopicCountsWhatItsStoredRepliesDoNotStandFor) {
  const std::string topicSession = kMe + ":t";
  const auto unreadOfTopic = [&] {
    TopicPtr topic;
    EXPECT_TRUE(db.getTopic(topicSession, topic));
    return topic->unreadReplyCount;
  };
  auto topic = std::make_shared<TTopic>();
  topic->sessionId = topicSession;
  topic->myQuarid = kMe;
  topic->replyCount = 1;
  ASSERT_TRUE(db.saveTopic(topic));
  ASSERT_TRUE(db.setUnreadParts(topicSession, {.unread = 1}));
  EXPECT_EQ(unreadOfTopic(), 1);
  MessagePtr own = message("own reply", 1, topicSession);
  own->parentMsgId = "t";
  own->from = kMe;
  ASSERT_TRUE(db.saveMessage(own));
  EXPECT_EQ(unreadOfTopic(), 0);
}

// A row that an event brought and that was stored read, as from a blacklisted sender, stands for
// its message in the server's count until a clear covers it; history and rows that a clear covered
// do not, and neither does a row that a clear heard before its event covers.
TEST_F(Recount, RowsStoredReadAsTheyCameStandForTheServersCount) {
  const auto arrived = [](const std::string& msgId, int64_t eventSeqId) {
    MessagePtr made = message(msgId, eventSeqId);
    made->readed = true;
    made->arrivalEventSeqId = eventSeqId;
    made->arrivalGateway = "gateway";
    return made;
  };
  ASSERT_TRUE(db.saveMessage(arrived("read before the clear", 1)));
  EXPECT_EQ(db.countStoredRead(kSession), 1);
  ASSERT_TRUE(db.markMessagesRead(kSession, "", /*withMentions=*/false));
  MessagePtr history = message("history", 2);
  history->readed = true;
  MessagePtr fetchedFirst = arrived("fetched first", 3);
  ASSERT_TRUE(db.saveMessageList({history, fetchedFirst, arrived("blacklisted", 4)}));
  ASSERT_TRUE(db.noteFetchedFirst({fetchedFirst}));
  EXPECT_EQ(db.countStoredRead(kSession), 1);

  ASSERT_TRUE(db.clearUnread(kSession, {.eventSeqId = 5, .gateway = "gateway"}));
  EXPECT_EQ(db.countStoredRead(kSession), 0);
  // Stored after the clear was heard, by an event that it covers.
  ASSERT_TRUE(db.saveMessageList({arrived("covered", 5), arrived("after the clear", 6)}));
  EXPECT_EQ(db.countStoredRead(kSession), 1);
}

// History that comes back after its rows were removed, as a departure replayed on a later device
// takes them, lost its read marks with them: what the server's part holds of it is unread again.
// A row that an event brought back is stored as it came.
TEST_F(Recount, HistoryThatCameBackTakesTheServersPart) {
  ASSERT_TRUE(db.saveMessageList({message("older", 1), message("newer", 2)}));
  ASSERT_TRUE(db.removeSessionMessages(kSession));
  MessagePtr older = message("older", 1);
  older->readed = true;
  MessagePtr newer = message("newer", 2);
  newer->readed = true;
  newer->arrivalEventSeqId = 7;
  newer->arrivalGateway = "gateway";
  ASSERT_TRUE(db.saveMessageList({older, newer}));
  ASSERT_TRUE(db.setUnreadParts(kSession, {.unread = 2}));
  EXPECT_EQ(db.countHistoryInCount(kSession), std::vector<std::string>{"older"});
  EXPECT_EQ(db.unreadParts(kSession).unread, 1);
  EXPECT_EQ(stored()->unreadCount, 2);
}

// A write that fails is reported, and leaves the count as it was.
TEST_F(Recount, AFailedWriteIsReported) {
  ASSERT_TRUE(db.saveMessage(message("unread")));
  sqlite3_exec(db.getDbHandle(kMe), "pragma query_only = 1", nullptr, nullptr, nullptr);
  EXPECT_FALSE(db.clearUnread(kSession, {}));
  EXPECT_FALSE(db.markMessagesRead(kSession, "", false));
  EXPECT_FALSE(db.setUnreadParts(kSession, {.unread = 5}));
  sqlite3_exec(db.getDbHandle(kMe), "pragma query_only = 0", nullptr, nullptr, nullptr);
  EXPECT_EQ(stored()->unreadCount, 1);
  EXPECT_EQ(chatSql("select count(*) from " + kTable + " where readed is not 1"), "1");
}

}  // namespace
}  // namespace lvrx::test
