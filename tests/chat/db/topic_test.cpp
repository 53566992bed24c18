/*
 * Checks how the chat database stores, pages, counts and lists topics, in good part by reading the
 * Topic table back as text. The fixture builds topics and replies under one account; a reply is
 * tied to its topic by session id and parent id, and saving it feeds the topic's unread count and
 * last message. Expected strings join columns with a bar and rows with a line break, so they
 * depend on the column order. Steps within a test build on each other: a later expectation holds
 * for the rows that the earlier calls left.
 */
#include "chat/db/tablefixture.h"
#include "chat/model/tcontact.h"
#include "chat/model/tmessage.h"
#include "chat/model/tsession.h"
#include "chat/model/ttopic.h"

namespace lvrx::test {
namespace {

class Topics : public DbTest {
 protected:
  // The session id of topic "t", put together as topic() and saveReply() do it: account, colon,
  // topic id.
  static inline const std::string kSession = kMe + ":t";

  // Session id and owner in `fields` are overwritten, so a test names just the fields it is about.
  static TopicPtr topic(const std::string& id, TTopic fields = {}) {
    fields.sessionId = kMe + ":" + id;
    fields.myQuarid = kMe;
    return shared(fields);
  }

  void saveReply(int64_t seqId, AliveStatus state, BodyType type = BodyType::Text,
                 const std::string& topicId = "t") {
    auto reply = std::make_shared<TMessage>();
    reply->sessionId = kMe + ":" + topicId;
    reply->parentMsgId = topicId;
    // Topic "t" gets short ids such as "r2000"; any other topic's id goes in as well, as in
    // "r2500.1", so that equal seqIds in two topics do not give one message id.
    reply->msgId = "r" + (topicId == "t" ? "" : topicId + ".") + std::to_string(seqId);
    reply->seqId = reply->timestamp = seqId;
    reply->aliveStatus = state;
    reply->bodyType = type;
    // A failure here ends this helper but not the test that called it.
    ASSERT_TRUE(db.saveMessage(reply));
  }
};

TEST_F(Topics, ASaveWritesTheCountersButClearsNothingElse) {
  ASSERT_TRUE(db.saveTopic(topic("t", {.proposerQuarid = "p",
                                       .receiverQuarids = "r,s",
                                       .ccQuarids = "c",
                                       .title = kAwkwardText,
                                       .titlePinyin = "ni",
                                       .createTime = kLargeNumber,
                                       .unreadReplyCount = 4,
                                       .replyCount = 5,
                                       .lastEventSeqId = 6,
                                       .lastMsgTime = 7,
                                       .lastMsgId = "m",
                                       .content = "body",
                                       .bodyType = BodyType::File,
                                       .seqId = 8,
                                       .ext = "{}",
                                       .aliveStatus = AliveStatus::Trashed,
                                       .status = SendStatus::Failed,
                                       .readed = 1,
                                       .sessionStatus = 65,
                                       .draft = "007"})));
  // The four values left open are unread count, reply count, send status and alive status. The
  // other columns must stay the same through the whole test.
  const auto row = [](const std::string& countersAndStates) {
    return kSession + "|" + kMe + "|p|r,s|c|" + kAwkwardText + "|ni|9007199254740993|" +
           countersAndStates + "|6|7|m|body|14|{}|8|1|65|007|" + TChatDb::messageTable(kSession);
  };
  // After the restart the record has to come from the file.
  restart();
  TopicPtr read;
  ASSERT_TRUE(db.getTopic(kSession, read));
  ASSERT_TRUE(db.deleteTopic(kSession, /*removeRow=*/true));
  // The expected row still ends in the table's name, so the save must work the name out from the
  // session id.
  read->msgTableName.clear();
  ASSERT_TRUE(db.saveTopic(read));
  // The unread count is the replies' that count, and the topic has none.
  EXPECT_EQ(chatSql("select * from Topic"), row("0|5|2|3"));

  // One bad record makes the result false, but the good one is stored. Its empty fields and the
  // zero sessionStatus leave the old values (65 stays), while reply count, send status and alive
  // status drop from 5, 2 and 3 to 0.
  EXPECT_FALSE(db.saveTopicList({topic("t", {.sessionStatus = 0}), shared<TTopic>({"no owner"})}));
  EXPECT_EQ(chatSql("select * from Topic"), row("0|0|0|0"));

  EXPECT_FALSE(db.updateTopicSession(kSession, {{"createTime", "1"}}));
  // An empty draft is a value here and clears "007", unlike in a save. The 9 is accepted but not
  // kept: the count reads back as 0.
  EXPECT_TRUE(db.updateTopicSession(kSession, {{"draft", ""}, {"unreadReplyCount", "9"}}));
  EXPECT_TRUE(db.mergeTopicExt(kSession, R"({"a": 1})"));
  EXPECT_EQ(chatSql("select draft, unreadReplyCount, ext ->> 'a' from Topic"), "|0|1");
}

TEST_F(Topics, PagesSkipTrashedTopicsButCheckpointsCountThem) {
  // Saved out of order, so that the order of a page cannot come from the order of the inserts.
  for (const int64_t seqId : {3000, 999, 1000, 2500, 2000, 4000}) {
    const std::string id = std::to_string(seqId);
    ASSERT_TRUE(db.saveTopic(topic(id, {.seqId = seqId})));
    for (const int64_t reply : {1, 2}) saveReply(reply, AliveStatus::Live, BodyType::Text, id);
  }
  // Without removeRow the row stays in the table, merely trashed.
  ASSERT_TRUE(db.deleteTopic(kMe + ":2000", /*removeRow=*/false));
  const auto page = [&](int64_t anchor, int limit, bool older) {
    TopicList topics;
    db.getTopicPage(kMe, anchor, limit, older, topics);
    return listOf(topics, &TTopic::seqId);
  };
  // The anchor itself is left out and older pages run downwards: after 3000 come 2500 and, past
  // the trashed 2000, 1000.
  EXPECT_EQ(page(3000, 2, true), "2500 1000");
  // A limit of -1 sets no bound, and newer pages run upwards.
  EXPECT_EQ(page(1000, -1, false), "2500 3000 4000");
  EXPECT_EQ(db.countTopicCheckpoints(kMe, 1000, 3000), 3);

  // getLatestTopic fills an element that is already there, hence the list of one.
  TopicList topics(1);
  ASSERT_TRUE(db.getLatestTopic(kMe, topics[0]));
  EXPECT_TRUE(db.getTopicsInSeqRange(kMe, 2000, 3000, topics, /*all=*/false));
  EXPECT_TRUE(db.getTopicsInSeqRange(kMe, 1000, 2000, topics, /*all=*/true));
  // A range without topics gives false and leaves the list as it was.
  EXPECT_FALSE(db.getTopicsInSeqRange(kMe, 1, 2, topics, /*all=*/true));
  // 4000 was in the list first but ends up last: both ranges were put before it. 2000 lies in both
  // ranges and is listed once.
  EXPECT_EQ(listOf(topics, &TTopic::seqId), "1000 2000 2500 3000 4000");

  // Six topics with two live replies each make 12; the trashed topic's replies count too.
  EXPECT_EQ(db.getTopicUnreadReplyCount(kMe), 12);
  EXPECT_EQ(db.countUnreadTopics(kMe), 6);
  db.markAllTopicsRead(kMe);
  EXPECT_EQ(db.countUnreadTopics(kMe), 0);
}

TEST_F(Topics, RepliesArePagedAndTheNewestListedOneIsNoted) {
  ASSERT_TRUE(db.saveTopic(topic("t")));
  saveReply(1000, AliveStatus::Live);
  saveReply(2000, AliveStatus::Revoked);
  saveReply(2001, AliveStatus::Live, BodyType::Notice);
  saveReply(3000, AliveStatus::Deleted);

  MessageList replies;
  // Two calls fill one list. The first skips the deleted 3000 and gives 2001 and 2000, newest
  // first; the second adds what follows 1000, oldest first.
  db.getTopicReplyPage(kSession, INT64_MAX, 2, /*older=*/true, replies);
  db.getTopicReplyPage(kSession, 1000, 9, /*older=*/false, replies);
  EXPECT_EQ(listOf(replies, &TMessage::seqId), "2001 2000 2000 2001");
  EXPECT_EQ(db.countTopicReplyCheckpoints(kSession, 2000, 3000), 2);
  db.refreshTopicLastMessage(kSession);
  // Neither the deleted 3000 nor the notice 2001 may be noted as the last message, but the revoked
  // 2000 may.
  EXPECT_EQ(chatSql("select lastMsgId, lastMsgTime from Topic"), "r2000|2000");
}

TEST_F(Topics, UnfinishedSendsBeforeATimeFail) {
  using enum SendStatus;
  ASSERT_TRUE(db.saveTopicList({topic("a", {.createTime = 1, .status = New}),
                                topic("b", {.createTime = 1, .status = Sending}),
                                topic("c", {.createTime = 1, .status = Sent}),
                                topic("d", {.createTime = 2, .status = Sending})}));
  // The bound is exclusive: "d", created at 2, keeps its Sending (3). New and Sending from time 1
  // become Failed (2), and Sent (1) is left alone.
  EXPECT_TRUE(db.markTimedOutTopicsFailed(kMe, 2));
  EXPECT_EQ(chatSql("select status from Topic order by sessionId"), "2\n2\n1\n3");
}

TEST_F(Topics, AreListedAsSessionsByTheirArchiveBit) {
  ASSERT_TRUE(db.saveTopicList({topic("open", {.createTime = 5}),
                                topic("archived", {.lastMsgTime = 6, .sessionStatus = 65}),
                                topic("gone", {.aliveStatus = AliveStatus::Trashed})}));
  // `field` picks what is compared, so one helper serves both the times and the ids.
  const auto listed = [&](ArchiveStatus filter, auto field) {
    SessionList sessions;
    db.getTopicsBySessionStatus(kMe, sessions, filter);
    return listOf(sessions, field);
  };
  // "open" has no last message, so its creation time 5 stands in. The trashed topic is in no list,
  // yet getTopicWithContacts below still finds it.
  EXPECT_EQ(listed(ArchiveStatus::Any, &TSession::lastMsgTime), "5 6");
  EXPECT_EQ(listed(ArchiveStatus::Active, &TSession::talkerQuarid), "open");
  EXPECT_EQ(listed(ArchiveStatus::Archived, &TSession::talkerQuarid), "archived");
  EXPECT_TRUE(db.getTopicWithContacts(kMe + ":gone"));
  EXPECT_FALSE(db.getTopicWithContacts(kMe + ":unknown"));
}

TEST_F(Topics, ParticipantsAreNamedByContactCardOrAddress) {
  ASSERT_TRUE(db.saveContactList(
      {shared<TContact>({.quarid = "bob@x", .myQuarid = kMe, .name = "Robert"})}));
  ASSERT_TRUE(
      db.saveCardList({shared<TCard>({.quarid = kMe, .name = "Myself", .isDefault = true})}));
  ASSERT_TRUE(db.saveTopic(topic(
      "t", {.proposerQuarid = "ann@x", .receiverQuarids = "bob@x," + kMe, .ccQuarids = "cy@x"})));
  const SessionPtr session = db.getTopicWithContacts(kSession);
  ASSERT_TRUE(session);
  EXPECT_EQ(session->chatType, ChatType::Topic);
  // The order is proposer, receivers, then copies. Bob has a contact and the account its default
  // card; ann and cy have neither and go by the part of the address before the "@".
  EXPECT_EQ(listOf(session->topicParticipants, &TContact::name), "ann Robert Myself cy");
}

}  // namespace
}  // namespace lvrx::test
