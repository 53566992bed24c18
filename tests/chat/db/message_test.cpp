/*
 * Exercises the message tables: saving, updating, deleting, the trash, withdrawals and the notes
 * on what was not yet announced. A session's id decides which of several tables holds its
 * messages, so many tests use one session in the same table and one in another. Beside the
 * messages, the code under test keeps the session's last message, the reply counts and the early
 * withdrawals in step, and the tests read those with raw SQL after each change. The message()
 * helper takes an id, a number that serves as both seqId and time, and a session.
 */
#include <algorithm>
#include <tuple>

#include "chat/db/messagefixture.h"
#include "chat/db/withdrawalrule.h"
#include "common/text.h"

namespace lvrx::test {
namespace {

class Messages : public MessageDbTest {
 protected:
  // The values of `expression` for all rows of the session's table, in the order of their ids.
  std::string stored(const std::string& expression) {
    return chatSql("select group_concat(x, ' ') from (select " + expression + " x from " + kTable +
                   " order by msgId)");
  }
  std::string lastMessages() {
    return chatSql("select lastMsgId, lastMsgTime from Session order by rowid");
  }

  void saveOneInEachState() {
    // The state is also the id, so stored(), which orders by id, lists the rows in the order of
    // their states.
    for (int state = 0; state <= 5; ++state) {
      const MessagePtr made = message(std::to_string(state));
      made->aliveStatus = AliveStatus{state};
      ASSERT_TRUE(db.saveMessage(made));
    }
  }
};

TEST_F(Messages, TheSessionIdsBytesChooseTheTable) {
  EXPECT_EQ(TChatDb::messageTable("abc"), "Message8");
  // One character, but three bytes in UTF-8, and the bytes count. Rows already on disk depend on
  // these names: another way of computing them would look for old messages in the wrong table.
  EXPECT_EQ(TChatDb::messageTable("你"), "Message5");
  EXPECT_EQ(TChatDb::messageTable(""), "Message0");
}

TEST_F(Messages, EveryColumnSurvivesARestart) {
  const std::string row = kSession +
                          "|4|o'f@x|\"t\"@x|id|9007199254740993|1|14|1|1700000000123|你好 '; "
                          "--|a/b|9|2|3|5|6|1|{}|p|r|1700000000456|7|8|a@x|1700000000789|007|42|"
                          "g.test:443";
  // The row goes in by plain SQL, so that the reader is tested without relying on the writer. Each
  // | becomes a border between two quoted values, after the quotes in the text have been doubled.
  chatSql("insert into " + kTable + " values ('" +
          replaceAll(replaceAll(row, "'", "''"), "|", "','") + "')");
  const MessagePtr read = db.findMessage(kMe, "id");
  ASSERT_TRUE(read);
  EXPECT_EQ(std::tie(read->from, read->seqId, read->content, read->replyCount, read->nickName,
                     read->arrivalEventSeqId, read->arrivalGateway),
            std::tuple("o'f@x", 9007199254740993u, "你好 '; --", 7, "007", 42, "g.test:443"));

  // Removes the row so that the next save inserts a new one, and each column in it must come from
  // the record that was read.
  ASSERT_TRUE(db.removeSessionMessages(kSession));
  EXPECT_FALSE(db.getMessage(kSession, "id"));
  ASSERT_TRUE(db.saveMessage(read));
  restart();
  // A thread's unread count is its replies', which a save does not take from the record.
  EXPECT_EQ(chatSql("select * from " + kTable), replaceAll(row, "|7|8|", "|7|0|"));
  read->unreadReplyCount = 0;
  EXPECT_EQ(*db.getMessage(kSession, "id"), *read);

  // Read without its content, the row is the same in every other column.
  const MessagePtr outline = db.getMessageWithoutContent(kSession, "id");
  ASSERT_TRUE(outline);
  EXPECT_EQ(outline->content, "");
  outline->content = read->content;
  EXPECT_EQ(*outline, *read);
  EXPECT_FALSE(db.getMessageWithoutContent(kSession, "other"));
}

TEST_F(Messages, UpdatesNeverClearAnOptionalColumn) {
  const std::string optional =
      "select content, status, ext, parentMsgId, lastReplyMsgTime, atQuarids from " + kTable;
  const MessagePtr made = message("m");
  EXPECT_FALSE(db.updateMessage(made));
  ASSERT_TRUE(db.saveMessage(made));
  EXPECT_EQ(chatSql(optional), "text of m|0|NULL|NULL|NULL|NULL");

  made->parentMsgId = "p";
  made->lastReplyMsgTime = 5;
  ASSERT_TRUE(db.updateMessage(made));
  // A second record for the same id, with neither parent nor reply time. The save replaces the
  // content but must leave the stored "p" and 5 alone.
  const MessagePtr bare = message("m");
  bare->content = "second";
  ASSERT_TRUE(db.saveMessage(bare));
  EXPECT_EQ(chatSql(optional), "second|0|NULL|p|5|NULL");

  // Neither call below names the content column, so "third" must never reach the row.
  bare->content = "third";
  bare->status = SendStatus::Failed;
  EXPECT_TRUE(db.updateMessageStatus(bare));
  // Naming a column makes its number count even when it is 0, so the reply time goes from 5 to 0,
  // while an empty parent still does not clear "p". The unknown column 99 and the absent message
  // are passed over without turning the answer to false.
  EXPECT_TRUE(db.updateMessageListColumns(
      {bare, message("absent")},
      {MessageColumn::ParentMsgId, MessageColumn::LastReplyMsgTime, MessageColumn{99}}));
  EXPECT_EQ(chatSql(optional), "second|2|NULL|p|0|NULL");
}

TEST_F(Messages, AnotherSessionCannotTakeAMessageOver) {
  ASSERT_TRUE(db.saveMessage(message("m")));
  // In the same table the ids collide in one index; in another table nothing collides, and the
  // other message has to be looked for.
  for (const std::string& other : {kSameShardSession, kOtherShardSession}) {
    EXPECT_FALSE(db.saveMessage(message("m", 2, other)));
    EXPECT_FALSE(db.saveMessageList({message("m", 2, other)}));
    EXPECT_EQ(db.getMaxSeqId(other), 0);
    // Answers true although it changes nothing: the row checked below still has no ext. Its answer
    // does not tell whether a message was found.
    EXPECT_TRUE(db.updateMessageExtKey(other, "m", "k", "v"));
  }
  EXPECT_EQ(stored("sessionId || seqId || ifnull(ext, '')"), kSession + "1");

  EXPECT_TRUE(db.updateMessageExtKey(kSession, "m", "k", "v"));
  EXPECT_FALSE(db.removeMessageExtKey(kSameShardSession, "m", "k"));
  EXPECT_TRUE(db.removeMessageExtKey(kSession, "m", "k"));
}

TEST_F(Messages, AListWritesWhatItCanAndRefreshesEverySession) {
  chat().saveSessionList({session(kSession), session(kOtherShardSession)}, false);
  const std::string yours = "you@example.com:x@example.com";
  EXPECT_TRUE(db.saveMessageList({}));
  // The last message is the one with the highest number and not the last in the list, so "new"
  // with 9 stays ahead of "old" with 3. The message of another account goes into that account's
  // own file.
  EXPECT_TRUE(
      db.saveMessageList({message("new", 9), nullptr, message("old", 3), message("yours", 1, yours),
                          message("other", 4, kOtherShardSession)}));
  EXPECT_EQ(lastMessages(), "new|9\nother|4");
  EXPECT_TRUE(db.getMessage(yours, "yours"));

  // A session id without an owner, or an empty message id, makes the answer false, but the rest of
  // the list is still written and the session refreshed. False does not mean that nothing was
  // saved.
  EXPECT_FALSE(db.saveMessageList({message("ownerless", 1, "peer"), message("newer", 10)}));
  EXPECT_FALSE(db.saveMessageList({message(""), message("later", 5, kOtherShardSession)}));
  EXPECT_EQ(lastMessages(), "newer|10\nlater|5");
}

TEST_F(Messages, DeletingKeepsTheSessionsLastMessageTrue) {
  chat().saveSessionList({session(kSession)}, false);
  const MessagePtr notice = message("d", 4);
  notice->bodyType = BodyType::Notice;
  ASSERT_TRUE(db.saveMessageList({message("a", 1), message("b", 2), message("c", 3), notice}));

  // A delete that finds nothing must not spoil the transaction around it: the second delete still
  // takes effect.
  EXPECT_TRUE(db.inTransaction(kMe, [&] {
    return !db.deleteMessage(kSession, "absent", true) && db.deleteMessage(kSession, "d", true);
  }));
  EXPECT_EQ(lastMessages(), "c|3");

  // The session may name a last message that is not stored here. Deleting an older one must leave
  // that name alone.
  chat().updateSession(kSession, {{"lastMsgId", "only on the server"}});
  EXPECT_TRUE(db.deleteMessage(kSession, "a", false));
  EXPECT_EQ(lastMessages(), "only on the server|3");
  // With the newest stored message gone the session is worked out again and falls back to "b", the
  // newest still alive.
  EXPECT_TRUE(db.deleteMessage(kSession, "c", true));
  EXPECT_EQ(lastMessages(), "b|2");
  EXPECT_TRUE(db.deleteMessage(kSession, "b", false));
  // No message is left to show, so the id becomes empty while the time stays at 2.
  EXPECT_EQ(lastMessages(), "|2");
  // Messages deleted without a wipe, a and b, get state 3 and keep their text. Those deleted with
  // a wipe, c and d, get state 4 and "{}" in its place.
  EXPECT_EQ(stored("aliveStatus || content"), "3text of a 3text of b 4{} 4{}");
}

TEST_F(Messages, ADeletedReplyIsUncountedOnce) {
  const MessagePtr parent = message("parent");
  parent->replyCount = 2;
  const MessagePtr reply = message("reply");
  reply->parentMsgId = "parent";
  const MessagePtr inTopic = message("in topic", 1, kMe + ":topic");
  inTopic->parentMsgId = "topic";
  inTopic->chatType = ChatType::Topic;
  ASSERT_TRUE(db.saveMessageList({parent, reply, inTopic}));
  // A topic's replies are counted in its Topic row and not in a parent message, so both places are
  // checked.
  chatSql("insert into Topic(sessionId, replyCount) values ('" + inTopic->sessionId + "', 5)");

  // The second pass wipes what the first has already deleted. Counting down again would give 0 and
  // 3 instead of 1 and 4.
  for (const bool wipe : {false, true}) {
    EXPECT_TRUE(db.deleteMessage(kSession, "reply", wipe));
    EXPECT_TRUE(db.deleteMessage(inTopic->sessionId, "in topic", wipe));
  }
  EXPECT_EQ(db.getMessage(kSession, "parent")->replyCount, 1);
  EXPECT_EQ(chatSql("select replyCount from Topic"), "4");
}

TEST_F(Messages, AnnouncedMessagesAreForgottenHoweverMany) {
  // More than one statement's worth of ids, some never noted.
  std::vector<std::string> announced;
  for (int n = 0; n < 2500; ++n) {
    const std::string msgId = "m" + std::to_string(n);
    // Of the 2500 ids, the 834 that divide by 3 are never noted, which leaves 1666. Among these is
    // m2498, the one held back from the announced list, so it alone must remain.
    if (n % 3 != 0) {
      ASSERT_TRUE(db.noteUnannounced(*message(msgId)));
    }
    if (n != 2498) announced.push_back(msgId);
  }
  // Read in pieces, in the order noted.
  std::vector<std::string> noted;
  // Each piece starts after the number of the last note read, giving pieces of 500, 500, 500 and
  // 166 and then an empty one that ends the loop. Without moving "after" on, the first piece would
  // come back forever.
  for (int64_t after = 0;;) {
    const std::vector<NotedMessage> piece =
        db.unannouncedAfter(kMe, after, db.lastUnannounced(kMe), 500);
    if (piece.empty()) break;
    for (const NotedMessage& note : piece) noted.push_back(note.msgId);
    after = piece.back().number;
  }
  ASSERT_EQ(noted.size(), 1666U);
  EXPECT_EQ(noted.front(), "m1");
  EXPECT_EQ(noted.back(), "m2498");
  db.forgetUnannounced(kMe, announced);
  const auto left = [&] { return db.unannouncedAfter(kMe, 0, db.lastUnannounced(kMe), 10); };
  ASSERT_EQ(left().size(), 1U);
  EXPECT_EQ(left().front().sessionId, kSession);
  EXPECT_EQ(left().front().msgId, "m2498");
  // An empty list forgets nothing and must not be taken to mean every note.
  db.forgetUnannounced(kMe, {});
  EXPECT_EQ(left().size(), 1U);
}

TEST_F(Messages, RemovedRowsThatTheAppHadCountAsAnnouncedInTheirOwnView) {
  // Each view is numbered on its own, and a thread or the mentions may run ahead of the top level.
  const auto inView = [](const std::string& msgId, int64_t seqId, const std::string& parent,
                         bool mentions) {
    MessagePtr made = message(msgId, seqId);
    made->parentMsgId = parent;
    if (mentions) made->atQuarids = "bob@x";
    return made;
  };
  for (const MessagePtr& row :
       {inView("top", 3000, "", false), inView("reply", 40000, "top", false),
        inView("at", 90000, "", true), inView("local", 3001, "", false)}) {
    ASSERT_TRUE(db.saveMessage(row));
  }
  // One that the app was never handed was not announced, however high it is numbered.
  const MessagePtr unheard = inView("unheard", 5000, "", false);
  ASSERT_TRUE(db.noteUnannounced(*unheard) && db.saveMessage(unheard));
  ASSERT_TRUE(db.removeSessionMessages(kSession));
  const struct {
    int64_t seqId;
    std::string parent;
    bool mentions;
    int64_t upTo;
  } kCases[] = {{4000, "", false, 3001},
                {5000, "top", false, 40000},
                {5000, "", true, 90000},
                {1000, "other", false, 0}};
  for (const auto& c : kCases) {
    EXPECT_EQ(db.announcedUpTo(*inView("new", c.seqId, c.parent, c.mentions)), c.upTo)
        << c.parent << c.mentions;
  }
  // A later removal of fewer rows lowers nothing.
  ASSERT_TRUE(db.saveMessage(inView("again", 1000, "", true)));
  // The only row here has number 1000, so replacing the mark instead of keeping the higher one
  // would bring it down from 90000.
  ASSERT_TRUE(db.removeSessionMessages(kSession));
  EXPECT_EQ(db.announcedUpTo(*inView("new", 1, "", true)), 90000);
}

TEST_F(Messages, DeletingASessionRevivesNothing) {
  saveOneInEachState();
  ASSERT_TRUE(db.saveMessage(message("other", 1, kSameShardSession)));
  EXPECT_TRUE(db.deleteSessionMessages(kSession, false));
  // States 0 to 2 become 3, while 3, 4 and 5 stay: setting 3 everywhere would bring wiped messages
  // back to a lesser state. The 0 at the end is the other session's message in the same table.
  EXPECT_EQ(stored("aliveStatus"), "3 3 3 3 4 5 0");
  EXPECT_TRUE(db.deleteSessionMessages(kSession, true));
  // The wipe takes the text of states 0 to 4 and turns them into 4. State 5 keeps both its number
  // and its text.
  EXPECT_EQ(stored("aliveStatus || content"), "4{} 4{} 4{} 4{} 4{} 5text of 5 0text of other");
}

// A wipe leaves no text of a mail, by the user's delete of one message or of a whole session.
TEST_F(Messages, AWipeErasesAMailsExtToo) {
  for (const bool whole : {false, true}) {
    const MessagePtr mail = message(whole ? "mail of the session" : "one mail");
    mail->bodyType = BodyType::Mail;
    mail->ext = R"({"body":"the secret part"})";
    ASSERT_TRUE(db.saveMessage(mail));
    EXPECT_TRUE(whole ? db.deleteSessionMessages(kSession, true)
                      : db.deleteMessage(kSession, mail->msgId, true) != nullptr);
    EXPECT_EQ(chatSql("select aliveStatus || content || ext from " + kTable + " where msgId = '" +
                      mail->msgId + "'"),
              "4{}{}")
        << whole;
  }
}

TEST_F(Messages, TheTrashSpansAllTables) {
  MessageList messages;
  std::set<std::string> ids;
  // Spreads 1100 messages over ten sessions, and so over several tables; m1 and m2 belong to the
  // sessions ending in 1 and 2.
  for (int i = 0; i < 1100; ++i) {
    messages.push_back(message("m" + std::to_string(i), i, kSession + std::to_string(i % 10)));
    ids.insert(messages.back()->msgId);
  }
  ASSERT_TRUE(db.saveMessageList(messages));
  EXPECT_TRUE(db.moveMessagesToTrash(kMe, ids));
  std::vector<MessageRef> trash;
  EXPECT_TRUE(db.getTrashMessageIds(kMe, trash));
  std::vector<MessageRef> newestFirst;
  for (const MessagePtr& m : messages) newestFirst.push_back({m->sessionId, m->msgId});
  // The numbers rise with the list, so newest first is the list backwards, across the borders of
  // sessions and tables.
  std::ranges::reverse(newestFirst);
  EXPECT_TRUE(trash == newestFirst);

  const auto state = [&](const char* id) { return db.findMessage(kMe, id)->aliveStatus; };
  // m1 has left the trash when the delete names it, so it must stay alive; m2 is still there and
  // is deleted for good.
  EXPECT_TRUE(db.restoreMessagesFromTrash(kMe, {"m1"}) &&
              db.deleteTrashMessages(kMe, {"m1", "m2"}));
  // Restoring a message that is no longer in the trash answers true but changes nothing, as the
  // Deleted state of m2 below shows.
  EXPECT_TRUE(db.restoreMessagesFromTrash(kMe, {"m2"}));
  EXPECT_EQ(state("m3"), AliveStatus::Trashed);
  EXPECT_TRUE(db.clearTrash(kMe));
  EXPECT_EQ(std::tuple(state("m1"), state("m2"), state("m3")),
            std::tuple(AliveStatus::Live, AliveStatus::Deleted, AliveStatus::Deleted));
  // Deleted for good, they keep no text.
  EXPECT_EQ(db.findMessage(kMe, "m2")->content + db.findMessage(kMe, "m3")->content, "{}{}");

  EXPECT_TRUE(db.moveMessageToTrash(kSession + "1", "m1"));
  EXPECT_FALSE(db.moveMessageToTrash(kSession, "absent"));
  EXPECT_EQ(state("m1"), AliveStatus::Trashed);
}

// A message in the trash remembers the weightier of the withdrawals that reach it there, in either
// order, and a restore brings it back with that one.
TEST_F(Messages, TheTrashKeepsTheWeightierWithdrawal) {
  for (const auto& [first, then] : {std::pair(AliveStatus::Revoked, AliveStatus::Burned),
                                    std::pair(AliveStatus::Burned, AliveStatus::Revoked)}) {
    const std::string id = "m" + std::to_string(toNumber(first));
    ASSERT_TRUE(db.saveMessage(message(id)));
    ASSERT_TRUE(db.moveMessageToTrash(kSession, id));
    // Neither call takes the message out of the trash. Which withdrawal was kept can be seen after
    // the restore, and Revoked wins over Burned whether it comes first or second.
    ASSERT_TRUE(db.withdrawInTrash(kSession, id, first) && db.withdrawInTrash(kSession, id, then));
    ASSERT_TRUE(db.restoreMessagesFromTrash(kMe, {id}));
    EXPECT_EQ(db.findMessage(kMe, id)->aliveStatus, AliveStatus::Revoked) << id;
  }
}

TEST_F(Messages, UnfinishedSendsOfAnEarlierRunFail) {
  // Numbers 9 and 10 lie on both sides of the limit of 10, which does not itself count as earlier.
  for (int status = 0; status <= 3; ++status) {
    for (const auto& [age, time] : {std::pair("earlier", 9), std::pair("now", 10)}) {
      const MessagePtr made = message(age + std::to_string(status), time);
      made->status = SendStatus{status};
      ASSERT_TRUE(db.saveMessage(made));
    }
  }
  EXPECT_TRUE(db.markTimedOutMessagesFailed(kSession, 10));
  // The four "earlier" rows come first: 0 and 3 have become 2, which is Failed, while 1 and 2
  // stand. The "now" rows keep 0 to 3, because a send of this run may still be under way.
  EXPECT_EQ(stored("status"), "2 1 2 2 0 1 2 3");
}

TEST_F(Messages, NothingSucceedsWithoutATableOrADatabase) {
  chatSql("drop table " + kTable);
  // The first session has a database but has lost its table; the owner of the second has no
  // database at all. Both must be told apart from an empty result, so getMaxSeqId gives -1 here
  // and 0 for a session without messages.
  for (const std::string& sessionId : {kSession, std::string("nobody:peer")}) {
    SCOPED_TRACE(sessionId);
    MessageList page;
    std::vector<MessageRef> trash;
    EXPECT_FALSE(db.saveMessage(message("m", 1, sessionId)));
    EXPECT_FALSE(db.saveMessageList({message("m", 1, sessionId)}));
    EXPECT_FALSE(db.getMessagesBeyond(sessionId, "m", 1, true, "", false, page));
    EXPECT_FALSE(db.getMessagePage(sessionId, 0, 1, page, true, false, "", false));
    EXPECT_FALSE(db.restoreMessagesFromTrash(sessionOwner(sessionId), {"m"}));
    EXPECT_FALSE(db.getTrashMessageIds(sessionOwner(sessionId), trash));
    EXPECT_EQ(db.getMaxSeqId(sessionId), -1);
  }
}

// A withdrawal that comes before its message leaves of it what it would have left of the stored
// row, and of two such the weightier holds.
TEST_F(Messages, AWithdrawalThatComesFirstEndsAsOneThatComesAfter) {
  constexpr AliveStatus kWithdrawals[] = {AliveStatus::Revoked, AliveStatus::Burned,
                                          AliveStatus::Deleted};
  int made = 0;
  // The sender is varied because what a withdrawal leaves may depend on whether the message is
  // one's own. With three withdrawals in each place this makes 18 cases, each under a new id.
  for (const std::string& from : {kMe, std::string("ab@example.com")}) {
    for (const AliveStatus first : kWithdrawals) {
      for (const AliveStatus second : kWithdrawals) {
        const MessagePtr early = message("m" + std::to_string(++made));
        early->from = from;
        early->msgType = MsgType::BurnAfterReading;
        early->bodyType = BodyType::Mail;
        early->ext = R"({"body":"the secret part"})";
        // The expected row comes from the same rule, applied to a copy in the same order. The test
        // thus holds the remembered path to applyWithdrawal and not to a list of its own.
        TMessage expected = *early;
        applyWithdrawal(expected, first);
        applyWithdrawal(expected, second);

        ASSERT_TRUE(db.rememberWithdrawal(kSession, early->msgId, first));
        ASSERT_TRUE(db.rememberWithdrawal(kSession, early->msgId, second));
        ASSERT_TRUE(db.saveToAnnounce(early));
        const MessagePtr row = db.getMessage(kSession, early->msgId);
        const auto why = ::testing::Message()
                         << toNumber(first) << " then " << toNumber(second) << " of " << from;
        EXPECT_EQ(row->aliveStatus, expected.aliveStatus) << why;
        EXPECT_EQ(row->content + row->ext, expected.content + expected.ext) << why;
      }
    }
  }
  // A remembered withdrawal is used up when its message arrives; one left behind would still take
  // room in its session's share.
  EXPECT_EQ(chatSql("select count(*) from EarlyWithdrawal"), "0");
}

// The ids are the senders' choice: a flood in one session evicts only its own, and what each
// session keeps stays bounded.
TEST_F(Messages, NoSessionsFloodEvictsAnothersEarlyWithdrawal) {
  ASSERT_TRUE(db.rememberWithdrawal(kSession, "kept", AliveStatus::Revoked));
  const auto flood = [&](const std::string& sessionId, int count) {
    // One transaction for the whole flood makes thousands of rows a single commit. Returning false
    // rolls back and fails the assertion on it.
    return db.inTransaction(kMe, [&] {
      for (int n = 0; n < count; ++n) {
        if (!db.rememberWithdrawal(sessionId, sessionId + std::to_string(n), AliveStatus::Revoked))
          return false;
      }
      return true;
    });
  };
  constexpr int kPerSession = MessageTables::kMaxEarlyWithdrawalsPerSession;
  ASSERT_TRUE(flood(kOtherShardSession, kPerSession + 5));
  const auto keptOf = [&](const std::string& sessionId) {
    return chatSql("select count(*) from EarlyWithdrawal where sessionId = '" + sessionId + "'");
  };
  EXPECT_EQ(keptOf(kOtherShardSession), std::to_string(kPerSession));
  // Five more than the limit push out numbers 0 to 4, so number 4 is the last that had to go.
  EXPECT_EQ(
      chatSql("select count(*) from EarlyWithdrawal where msgId = '" + kOtherShardSession + "4'"),
      "0")
      << "the oldest go";

  // Ten more sessions, each one over its own limit, also test for a limit across sessions: the
  // single row of kSession is the oldest of the whole table and would be the first to go.
  for (int n = 1; n <= 10; ++n) {
    const std::string sessionId = kMe + ":flood" + std::to_string(n) + "@example.com";
    ASSERT_TRUE(flood(sessionId, kPerSession + 1));
    EXPECT_EQ(keptOf(sessionId), std::to_string(kPerSession));
  }
  EXPECT_EQ(keptOf(kSession), "1");
}

// Sessions cost a stranger little, and their names are his choice: however many small sessions,
// each no fuller than another's, come before or after, no withdrawal of another session goes.
TEST_F(Messages, NoFloodOfSmallSessionsEvictsAnotherSessionsEarlyWithdrawal) {
  constexpr int kStrangers = 20001;
  const auto flood = [&](const std::string& tag) {
    return db.inTransaction(kMe, [&] {
      for (int n = 0; n < kStrangers; ++n) {
        // Each name is new and gets one withdrawal, so no stranger's session ever reaches the
        // limit for a single session.
        const std::string sessionId = kMe + ":" + tag + std::to_string(n) + "@example.com";
        if (!db.rememberWithdrawal(sessionId, "never", AliveStatus::Revoked)) return false;
      }
      return true;
    });
  };
  // Each row's withdrawals are one session's, which the stranger does not write to.
  const auto keep = [&](const std::string& sessionId, int count) {
    for (int n = 0; n < count; ++n) {
      if (!db.rememberWithdrawal(sessionId, "kept" + std::to_string(n), AliveStatus::Revoked)) {
        return false;
      }
    }
    return true;
  };
  // Sessions with one and with two withdrawals are tried before and after the flood. This covers a
  // rule that drops the oldest row as well as one that drops from the fullest session. The tag
  // differs in each case, so every flood brings 20001 new sessions on top of the earlier ones.
  for (const auto& [tag, count, floodFirst] :
       {std::tuple{"a", 1, false}, {"b", 1, true}, {"c", 2, false}, {"d", 2, true}}) {
    const std::string sessionId = kMe + ":" + tag + "@one.example";
    const std::string stranger = tag + std::string("z");
    if (floodFirst) {
      ASSERT_TRUE(flood(stranger));
    }
    ASSERT_TRUE(keep(sessionId, count));
    if (!floodFirst) {
      ASSERT_TRUE(flood(stranger));
    }
    EXPECT_EQ(chatSql("select count(*) from EarlyWithdrawal where sessionId = '" + sessionId + "'"),
              std::to_string(count))
        << count << (floodFirst ? " after the flood" : " before the flood");
  }
}

}  // namespace
}  // namespace lvrx::test
