/*
 * Checks how the session list, unread counts, pins and deletions behave when the gateway gives
 * prepared answers. The fixture logs in and waits for the first sync to end before a test body
 * starts, so that an answer prepared later reaches the request it is meant for. A test then queues
 * an answer, makes the call, and compares the stored sessions and messages, and in places the
 * events that the recorder heard, with what that answer should cause.
 */
#include "chat/message/chatfixture.h"
#include "chat/model/quarid.h"

namespace lvrx {
namespace {

class ChatSessions : public test::ChatTest {
 protected:
  // Any request may log the address in, and the sync that follows would take a prepared answer.
  ChatSessions() {
    // EXPECT is used because the fatal ASSERT macros contain a return and do not compile in a
    // constructor.
    EXPECT_TRUE(client.login(own, /*force=*/false).isSuccess());
    EXPECT_TRUE(test::waitUntil([&] { return db.getQuarid(own)->lastInitialTime != 0; }));
  }

  // A revoked last message needs no frame.
  static Json::Value itemFor(const std::string& address, int archiveStatus = 0) {
    // The server's seqId 7 is stored as 7000, because local numbers are a thousand times the
    // server's.
    Json::Value item = test::json(R"({"title": "Listed",
                                      "lastMsg": {"seqId": 7, "status": 1, "timestamp": 5}})");
    item["to"] = address;
    item["archiveStatus"] = archiveStatus;
    // The address makes the id differ from item to item, so the last messages of two sessions
    // cannot be taken for one.
    item["lastMsg"]["msgId"] = "last of " + address;
    return item;
  }

  void answerWith(LvrxCommand command, const Json::Value& data) {
    answerGateway(command, R"({"code": 200, "data": )" + writeCompactJson(data) + "}", own);
  }
};

// Of the 36 items, the first three have no usable address and are skipped without failing the
// rest. Status 2 removes the existing session, status 1 archives the peer's, and 31 ordinary ones
// follow, which leaves 1 + 31 = 32 sessions.
TEST_F(ChatSessions, TheServersListIsMergedItemByItem) {
  const std::string removed = freshAddress();
  ASSERT_TRUE(sessionWith(removed, /*create=*/true));
  Json::Value items = test::json(R"([7, {"to": []}, {"to": "no address"}])");
  items.append(itemFor(removed, 2));
  items.append(itemFor(peer, 1));
  for (int i = 0; i < 31; ++i) items.append(itemFor(freshAddress()));
  answerWith(CMD_S_SYNC_ROAMING_SESSION, items);

  ASSERT_EQ(chat.getSessionListFromServer(ChatType::Single, own, ArchiveStatus::Any, {}).code, 0);
  EXPECT_FALSE(sessionWith(removed));
  EXPECT_EQ(chat.getSessionList({own}, ArchiveStatus::Any).size(), 32u);
  const SessionList archived = chat.getSessionList({own}, ArchiveStatus::Archived);
  ASSERT_EQ(archived.size(), 1u);
  EXPECT_EQ(archived[0]->title, "Listed");
  EXPECT_EQ(db.getMessage(sessionId, archived[0]->lastMsgId)->seqId, 7000u);
  EXPECT_TRUE(recorder->hears("batch 31"));
  EXPECT_TRUE(recorder->hears("revoked last of " + peer));
}

TEST_F(ChatSessions, ABackgroundSyncReportsARefusedAccountAndCanRunAgain) {
  answerGateway(CMD_S_SYNC_ROAMING_SESSION, R"({"code": 403, "message": "not )" + own + "\"}", own);
  chat.getSessionListAndSync({own}, ArchiveStatus::Any);
  EXPECT_TRUE(recorder->hears("forbidden " + own));
  // The call stands inside the condition and is repeated until the list for the peer is reported,
  // so a call that comes while the refused sync is still ending does no harm.
  EXPECT_TRUE(test::waitUntil([&] {
    chat.getSessionListAndSync({peer}, ArchiveStatus::Any);
    return recorder->heard("list " + peer);
  }));
}

TEST_F(ChatSessions, UnreadCountsComeFromTheServerAndClearWhateverItAnswers) {
  sessionWith(peer, /*create=*/true);
  // Answers with one unread entry for `from`, syncs, and returns whether the sync reported a
  // change.
  const auto sync = [&](const std::string& from, int unread) {
    answerWith(CMD_SYNC_SESSION_UNREAD, test::json(R"([{"from": ")" + from + R"(", "unread": )" +
                                                   std::to_string(unread) + "}]"));
    bool changed = false;
    EXPECT_EQ(chat.syncUnreadCount(own, changed, {}).code, 0);
    return changed;
  };
  // A sender without a session here changes nothing. The -3 is reported as a change, yet the total
  // stays at the 4 set before it.
  EXPECT_FALSE(sync("stranger@one.test", 9));
  EXPECT_TRUE(sync(peer, 4));
  EXPECT_TRUE(sync(peer, -3));
  EXPECT_EQ(chat.getQuaridUnreadCount(own), 4);

  answerGateway(CMD_SYNC_SESSION_CLEAR_UNREAD, R"({"code": 500})", own);
  // The server's 500 is returned to the caller, but the local count is cleared all the same. A
  // session that does not exist here gives 10007 instead.
  EXPECT_EQ(chat.clearUnreadCount(sessionId).code, 500);
  EXPECT_EQ(chat.getQuaridUnreadCount(own), 0);
  EXPECT_EQ(chat.clearUnreadCount(own + ":stranger@one.test").code, 10007);
}

TEST_F(ChatSessions, PinnedOnesLeadTheListAndDeletingSparesTheMessagesOnRequest) {
  const std::string other = freshAddress();
  const MessagePtr message = textFrom(peer);
  message->timestamp = 5;
  ASSERT_EQ(chat.SaveMessage(message).code, 0);
  chat.setSessionTopStatus(sessionWith(other, /*create=*/true)->sessionId, true);
  EXPECT_EQ(chat.getSessionList({own}, ArchiveStatus::Any).front()->talkerQuarid, other);

  EXPECT_EQ(chat.deleteSession(sessionId, /*deleteMessages=*/false).code, 0);
  EXPECT_FALSE(sessionWith(peer));
  EXPECT_TRUE(db.getMessage(sessionId, message->msgId));
  // The session is already gone, so its messages must be found by the session id alone.
  EXPECT_EQ(chat.deleteSession(sessionId, /*deleteMessages=*/true).code, 0);
  EXPECT_FALSE(db.getMessage(sessionId, message->msgId));
}

}  // namespace
}  // namespace lvrx
