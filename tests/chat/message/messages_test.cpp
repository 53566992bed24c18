/*
 * Checks how messages are numbered, stored, fetched again, withdrawn and counted. The tests put
 * rows in place through the chat manager or straight through the database, then let a second copy,
 * a failed send or a repeated event meet them and read the row back. Local numbers leave room
 * between server messages: server number 3 is stored as 3000, and the numbers up to 3999 are free
 * for local rows. The session with the peer is created before each test body, because the rows
 * belong to it.
 */
#include <sqlite3.h>

#include <future>

#include "chat/db/withdrawalrule.h"
#include "chat/message/chatfixture.h"
#include "chat/message/messagestore.h"
#include "common/clock.h"

namespace lvrx {
namespace {

using ::testing::ElementsAre;

class ChatMessages : public test::ChatTest {
 protected:
  ChatMessages() { sessionWith(peer, /*create=*/true); }

  // Stores a message from the peer as already sent, with number and time chosen by the test. Each
  // call makes a new message, and the returned object is separate from what later reads of the row
  // give.
  MessagePtr store(uint64_t seqId, int64_t timestamp, BodyType bodyType = BodyType::Text) {
    const MessagePtr message = textFrom(peer);
    message->seqId = seqId;
    message->timestamp = timestamp;
    message->bodyType = bodyType;
    message->status = SendStatus::Sent;
    EXPECT_EQ(chat.SaveMessage(message).code, 0);
    return message;
  }
};

TEST_F(ChatMessages, UnsentOnesGetNumbersOfTheirOwnWhateverThePeersClockSays) {
  // The peer's clock runs an hour ahead, so ordering by time would put the unsent messages before
  // this one.
  store(1000, nowMillis() + 3'600'000);
  std::vector<uint64_t> numbers;
  const auto failToSend = [&] {
    const MessagePtr message = textFrom(own);
    EXPECT_EQ(chat.sendMessage(message).code, 10010) << "not logged in";
    numbers.push_back(db.getMessage(sessionId, message->msgId)->seqId);
  };
  failToSend();
  failToSend();
  // This takes the last number before 2000, where the next server message belongs. The following
  // unsent message therefore stays at 1999 instead of moving into the next block.
  store(1999, 1);
  failToSend();
  EXPECT_THAT(numbers, ElementsAre(1001, 1002, 1999));
}

TEST_F(ChatMessages, ANoticeMovesJustBehindAnOlderMessageThatArrivedLate) {
  store(1000, 10);
  store(1001, 30, BodyType::Notice);
  // Arrives last but is older than the notice, 20 against 30. The notice moves from 1001 to 2001,
  // directly behind it, so that numbers and times agree again.
  store(2000, 20);

  // The second load must give the same numbers, which shows that the move was stored and is not
  // repeated.
  for (int load = 0; load < 2; ++load) {
    std::vector<uint64_t> numbers;
    for (const MessagePtr& message :
         chat.getMessageList({.sessionId = sessionId, .pageSize = 9}).messages) {
      numbers.push_back(message->seqId);
    }
    EXPECT_THAT(numbers, ElementsAre(1000, 2000, 2001));
  }
  EXPECT_TRUE(recorder->hears("session " + sessionId));
}

TEST_F(ChatMessages, AFetchedCopyUndoesNothingButCanTakeAMessageBack) {
  const MessagePtr fetched = store(1000, 10);
  const auto row = [&] { return db.getMessage(sessionId, fetched->msgId); };
  const MessagePtr revoked = row();
  // These changes go to the database only. `fetched` still has its text and is live, like a copy
  // that the server sent before the revoke.
  revoked->aliveStatus = AliveStatus::Revoked;
  revoked->content.clear();
  revoked->readed = true;
  db.saveMessage(revoked);
  // The new number is the one thing that the stored row should take from the stale copy.
  fetched->seqId = 2000;
  ASSERT_TRUE(storeFetched({fetched}));
  EXPECT_EQ(row()->aliveStatus, AliveStatus::Revoked);
  EXPECT_EQ(row()->content, "");
  EXPECT_TRUE(row()->readed);
  EXPECT_EQ(row()->seqId, 2000u);

  const MessagePtr mail = store(3000, 20, BodyType::Mail);
  mail->msgType = MsgType::BurnAfterReading;  // Only such a message burns.
  ASSERT_TRUE(db.saveMessage(mail));
  // The body is added to the stored row alone, so the burned copy must erase text that it does not
  // itself carry.
  db.mergeMessageExt(sessionId, mail->msgId, R"({"body":"secret"})");
  mail->aliveStatus = AliveStatus::Burned;
  mail->content.clear();
  mail->ext.clear();
  ASSERT_TRUE(storeFetched({mail}));
  const MessagePtr burned = db.getMessage(sessionId, mail->msgId);
  EXPECT_EQ(burned->aliveStatus, AliveStatus::Burned);
  EXPECT_EQ(burned->content + burned->ext, "{}{}");

  // A copy read while the message lay in the trash, stored after it was restored.
  const MessagePtr restored = store(4000, 30);
  // Both states are local to the stale copy and must not hide a message that is live again.
  for (const AliveStatus stale : {AliveStatus::Trashed, AliveStatus::Placeholder}) {
    const MessagePtr copy = db.getMessage(sessionId, restored->msgId);
    copy->aliveStatus = stale;
    ASSERT_TRUE(storeFetched({copy}));
    EXPECT_EQ(db.getMessage(sessionId, restored->msgId)->aliveStatus, AliveStatus::Live);
  }

  // A copy that was revoked while the message lay in the trash: the text goes, and it stays there.
  const MessagePtr trashed = store(5000, 40);
  ASSERT_TRUE(db.moveMessageToTrash(sessionId, trashed->msgId));
  trashed->aliveStatus = AliveStatus::Revoked;
  trashed->content.clear();
  ASSERT_TRUE(storeFetched({trashed}));
  const auto stateOf = [&] {
    const MessagePtr message = db.getMessage(sessionId, trashed->msgId);
    return std::pair(message->aliveStatus, message->content);
  };
  // The row stays in the trash with its text erased, and the revoke shows only once it is
  // restored. Both facts have to survive: restoring must not make the message live.
  EXPECT_EQ(stateOf(), std::pair(AliveStatus::Trashed, std::string(kErasedContent)));
  ASSERT_TRUE(db.restoreMessagesFromTrash(own, {trashed->msgId}));
  EXPECT_EQ(stateOf(), std::pair(AliveStatus::Revoked, std::string(kErasedContent)));
}

// A push may take the row as soon as the fetch lets go of it: the note that its arrival counts is
// there by then, and is taken once.
TEST_F(ChatMessages, AFetchStoresItsFirstCopiesNotedAsFetchedFirst) {
  const MessagePtr fetched = textFrom(peer);
  fetched->seqId = 1000;
  fetched->status = SendStatus::Sent;
  MessageList fresh;
  ASSERT_TRUE(storeFetched({fetched}, &fresh));
  ASSERT_EQ(fresh.size(), 1u);
  // The first take succeeds and removes the note, so the second finds nothing.
  EXPECT_TRUE(db.takeFetchedFirst(*fetched));
  EXPECT_FALSE(db.takeFetchedFirst(*fetched));
}

// A withdrawal that came before its message leaves the same mark whichever way the message comes,
// and is taken only together with the row.
TEST_F(ChatMessages, AFetchTakesARememberedWithdrawalWithItsRow) {
  // Builds a message without storing it, so that its first arrival is the fetch under test.
  const auto fetched = [&](AliveStatus state) {
    const MessagePtr message = textFrom(peer);
    message->seqId = 1000;
    message->status = SendStatus::Sent;
    message->aliveStatus = state;
    return message;
  };
  const auto sql = [&](const std::string& text) {
    // The statement uses the client's own connection, so the database lock is held while it runs.
    const auto lock = db.getChatDb(own)->lock();
    EXPECT_EQ(sqlite3_exec(db.getDbHandle(own), text.c_str(), nullptr, nullptr, nullptr),
              SQLITE_OK);
  };

  const MessagePtr refused = fetched(AliveStatus::Live);
  ASSERT_TRUE(db.rememberWithdrawal(sessionId, refused->msgId, AliveStatus::Revoked));
  // Makes each insert into this session's message table fail, and so forces the fetch to fail
  // after the withdrawal has been remembered.
  sql("create trigger refuse before insert on " + TChatDb::messageTable(sessionId) +
      " begin select raise(abort, 'refused'); end");
  MessageList fresh;
  // Hands over a copy, so that nothing done to it in the failed attempt can affect the second one.
  EXPECT_FALSE(storeFetched({std::make_shared<TMessage>(*refused)}, &fresh));
  sql("drop trigger refuse");
  EXPECT_EQ(db.getMessage(sessionId, refused->msgId), nullptr);
  ASSERT_TRUE(storeFetched({refused}, &fresh));
  // The revoke is applied on the second attempt, so the failed one did not use up the remembered
  // withdrawal.
  const MessagePtr revoked = db.getMessage(sessionId, refused->msgId);
  EXPECT_EQ(std::pair(revoked->aliveStatus, revoked->content),
            std::pair(AliveStatus::Revoked, std::string("{}")));

  // A revoke does not bring back what the server deleted, as it does not on a stored row.
  const MessagePtr deleted = fetched(AliveStatus::Deleted);
  ASSERT_TRUE(db.rememberWithdrawal(sessionId, deleted->msgId, AliveStatus::Revoked));
  // The list still holds the message from the fetch above, and the check below is about this fetch
  // alone.
  fresh.clear();
  ASSERT_TRUE(storeFetched({deleted}, &fresh));
  EXPECT_TRUE(fresh.empty());
  EXPECT_EQ(db.getMessage(sessionId, deleted->msgId)->aliveStatus, AliveStatus::Deleted);
}

TEST_F(ChatMessages, AReplyCountsOnceAndLeavesAParentRevokedMeanwhile) {
  ASSERT_TRUE(client.login(own, /*force=*/false).isSuccess());
  ASSERT_TRUE(test::waitUntil([&] { return client.isQuaridLoggedIn(own); }));
  const MessagePtr parent = store(1000, 10);
  const MessagePtr reply = textFrom(own);
  // The two refusals differ: 10015 for a reply that names no parent, 10016 for a parent that is
  // not stored.
  EXPECT_EQ(chat.insertMessageByTimestamp(reply).code, 10015);
  reply->parentMsgId = "unknown";
  EXPECT_EQ(chat.insertMessageByTimestamp(reply).code, 10016);

  reply->parentMsgId = parent->msgId;
  // Holding command 4101 keeps the send unfinished, which opens a gap for the revoke. Waiting for
  // the frame makes sure that the send has begun before the parent changes, so the order does not
  // depend on timing.
  service.call("gateway.fault", test::json(R"({"kind": "hold", "match": {"command": 4101}})"));
  // Runs on another thread because the call does not finish until the gateway is released.
  auto sent = std::async(std::launch::async, [&] { return chat.insertMessageByTimestamp(reply); });
  service.call("gateway.frames.wait", test::json(R"({"command": 4101})"));
  parent->aliveStatus = AliveStatus::Revoked;
  db.saveMessage(parent);
  service.call("gateway.release");
  ASSERT_EQ(sent.get().code, 0);

  const MessagePtr stored = db.getMessage(sessionId, parent->msgId);
  // The reply count must be added to the row as it is after the send. Writing back a parent read
  // earlier would make it live again.
  EXPECT_EQ(stored->aliveStatus, AliveStatus::Revoked);
  EXPECT_EQ(stored->replyCount, 1);
  EXPECT_EQ(stored->lastReplyMsgId, reply->msgId);
  const MessagePage thread =
      chat.getReplyList({.sessionId = sessionId, .pageSize = 9}, parent->msgId);
  ASSERT_EQ(thread.messages.size(), 1u);
  EXPECT_EQ(thread.messages[0]->seqId, 1000u);
}

TEST_F(ChatMessages, AGroupMessageCountsOnceHoweverOftenItComes) {
  const std::string group = "g.team@one.test";
  const MessagePtr message = textFrom(peer);
  // Naming own here is what makes the message a mention and leads to the "mentions 1" line.
  message->atQuarids = own;
  Json::Value event = test::json(R"({"eventType": 44, "seqId": 3, "timestamp": 5})");
  event["to"] = own;
  event["appQuarid"] = group;
  event["message"] = message->toPayloadJsonWithChatType(ChatType::NGroup);

  for (int delivery = 0; delivery < 2; ++delivery)
    chat.messageRecv({.receiver = own}, event, false);
  // The lookup does not create anything, so a session found here was made by the event.
  const SessionPtr session = sessionWith(group);
  ASSERT_TRUE(session);
  EXPECT_EQ(session->chatType, ChatType::NGroup);
  // The event came twice, but the second delivery finds the message stored and leaves the count at
  // one.
  EXPECT_EQ(session->unreadCount, 1);
  EXPECT_EQ(db.getMessage(session->sessionId, message->msgId)->seqId, 3000u);
  EXPECT_TRUE(recorder->hears("message " + message->msgId));
  EXPECT_TRUE(recorder->hears("mentions 1"));
}

}  // namespace
}  // namespace lvrx
