/*
 * Exercises chat sessions on a real database: how their kind is chosen, how incoming messages and
 * server items change them, and how copies held at the same time stay consistent. The helper
 * open() gets or creates a session, stored() only looks one up, and receive() plays an arriving
 * message through storage and session update. The database row is the shared state; a SessionPtr
 * may be out of date.
 */
#include <latch>
#include <thread>

#include "business/upload/tfiledbmanager.h"
#include "chat/api/iclient.h"
#include "chat/db/tdbimpl.h"
#include "chat/model/tcontact.h"
#include "chat/model/tmessage.h"
#include "chat/session/arrival.h"
#include "chat/session/serversession.h"
#include "chat/session/sessionchanges.h"
#include "chat/session/tsessionmanager.h"
#include "common/json.h"
#include "support/testdb.h"

namespace lvrx {
namespace {

const std::string kBob = "bob@elsewhere.example";

// The client knows no router, so the address directory answers only for mail providers.
class Sessions : public test::DbTest {
 protected:
  SessionPtr open(const std::string& peer = kBob, ChatType type = ChatType::Single) {
    return TSessionManager::getSession(client, kMe + ":" + peer, type, 0, /*create=*/true);
  }

  SessionPtr stored(const std::string& peer = kBob) {
    // Gives null when there is no stored session, which lets tests tell a stored session from one
    // that open() merely returned.
    return TSessionManager::findSession(kMe + ":" + peer);
  }

  void receive(TSession& session, const TMessage& message, const std::string& extData = "{}") {
    Json::Value extraData;
    extraData["sessionExtData"] = extData;
    // The ext data travels as a string inside the JSON of the header, so malformed ext data still
    // leaves the header itself readable.
    const QZLVRXHeader carried{.extraData = writeCompactJson(extraData)};
    const auto arrival = std::make_shared<TMessage>(message);
    // Takes the id of a fresh message, so that receiving the same fromBob repeatedly stores
    // separate rows, each adding to the unread count.
    arrival->msgId = TMessage().msgId;
    arrival->sessionId = session.sessionId;  // As the receiving manager sets it, and decides it.
    settleArrival(*arrival, /*isOpen=*/false);
    // The row gives the count, as the receiving manager stores it first.
    ASSERT_TRUE(LVRXDBImpl::getInstance().saveMessage(arrival));
    onIncomingMessage(client, session, &carried, *arrival, /*isOffline=*/false);
  }

  IClient& client = IClient::getInstance();
  const TMessage fromBob{kBob, kMe, ChatType::Single, "hi"};
};

TEST_F(Sessions, WhatIsKnownOfThePeerDecidesTheKind) {
  using enum ChatType;
  const struct {
    std::string peer;
    std::optional<ContactType> contact;
    ChatType expected, made;
    bool isStored;
  } kCases[] = {
      {"ann@x.test", ContactType::Unknown, Group, Single, true},
      {"d.a@x.test", ContactType::Group, Single, DGroup, true},
      {"c.a@x.test", ContactType::Group, Group, CGroup, true},
      {"g.a@x.test", ContactType::Group, NGroup, NGroup, true},
      {"g.b@x.test", ContactType::Group, Single, Group, false},
      {"d.b@x.test", std::nullopt, DGroup, CGroup, true},
      {"bob@x.test", std::nullopt, Topic, Single, true},
  };
  // Contact and address prefix outweigh the kind asked for: d. gives DGroup for a known group but
  // CGroup without a contact. For g. the request matters: NGroup is kept and stored, while Single
  // becomes Group and is not stored.
  for (const auto& [peer, type, expected, made, isStored] : kCases) {
    if (type) db.saveContactList({std::make_shared<TContact>(TContact{*type, peer, kMe})});
    EXPECT_EQ(open(peer, expected)->chatType, made) << peer;
    EXPECT_EQ(stored(peer) != nullptr, isStored) << peer;
  }
  EXPECT_TRUE(open("someone@gmail.com")->isEmail());
  EXPECT_FALSE(open()->isEmail());
  // Without an @ the peer is no address, and no session is made even though creation was asked
  // for.
  EXPECT_EQ(open("a-topic"), nullptr);
  EXPECT_EQ(open(""), nullptr);
}

TEST_F(Sessions, AStaleCopyUndoesNothing) {
  // Held across the changes below, which go through newly opened copies, so this one knows none of
  // them when it writes.
  const SessionPtr stale = open();
  receive(*open(), fromBob);
  saveColumns(*open(), {{"draft", "half a thought"}});
  mergeExt(*open(), parseJsonOrNull(R"({"colour":"red"})"));
  setParams(*open(), {.lastMsgId = "new", .lastMsgTime = 200, .stickMsgId = "pin"});

  // Time 100 is older than the stored 200, so this last message must not replace the newer one.
  setParams(*stale, {.lastMsgId = "old", .lastMsgTime = 100});
  receive(*stale, fromBob, R"({"name":"张三"})");
  EXPECT_EQ(
      chatSql("select unreadCount, draft, lastMsgId <> 'old', stickMsgId, titlePinyin, ext"
              " from Session"),
      R"(2|half a thought|1|pin|zhang san|{"colour":"red","isEmail":false,"name":"\u5f20\u4e09"})");

  // The record's count is no value to write: the rows give it.
  stale->unreadCount = 0;
  // An empty stickMsgId is a value and clears the pin, whereas a field left out is not written.
  // The pinyin follows the new title.
  setParams(*stale, {.title = "李四", .stickMsgId = ""});
  EXPECT_EQ(chatSql("select unreadCount, stickMsgId, titlePinyin from Session"), "2||li si");
  // The write also refreshes the copy: its count goes from 0 back to the 2 unread rows.
  EXPECT_EQ(stale->unreadCount, 2);
}

TEST_F(Sessions, ThreadsThatMeetInANewSessionCountEveryMessage) {
  constexpr int kThreads = 4;
  constexpr int kMessages = 25;
  std::latch start(kThreads);
  std::vector<std::jthread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&] {
      // All threads wait here, so that their first open() calls race to create the same session.
      start.arrive_and_wait();
      for (int n = 0; n < kMessages; ++n) receive(*open(), fromBob);
    });
  }
  // Destroying a jthread joins it, so all 4 * 25 = 100 messages are in before the total is read.
  threads.clear();
  EXPECT_EQ(TSessionManager::getTotalUnreadCount(kMe), kThreads * kMessages);
}

TEST_F(Sessions, OwnCopiesCommandsAndBlacklistedPeersAreNotUnread) {
  TMessage command = fromBob;
  command.bodyType = BodyType::Command;
  receive(*open(), command);
  receive(*open(), TMessage(kMe, kBob, ChatType::Single, "mine"));
  // Must come before the next message, which would otherwise count as unread.
  setStatusFlag(client, *open(), kStatusBlacklisted, true);
  receive(*open(), fromBob);
  EXPECT_EQ(stored()->unreadCount, 0);
}

TEST_F(Sessions, APeersExtDataCannotBreakTheSessionOrNameAnyHost) {
  TFileDBManager& files = TFileDBManagerImpl::getInstance();
  ASSERT_TRUE(files.init(dir.path()));
  // Three ways to be unusable: valid JSON that is no object, JSON cut short, and an object whose
  // members have the wrong type or a file URL.
  for (const char* extData :
       {"[1]", "{", R"({"name":{},"isEmail":"x","avatarHost":"file:///etc"})"}) {
    receive(*open(), fromBob, extData);
  }
  EXPECT_FALSE(stored()->isEmail());
  EXPECT_EQ(files.getAvatarHost(kBob), "");

  // The same peer with an https host is accepted, so the refusals above were due to the data.
  receive(*open(), fromBob, R"({"avatarHost":"https://images.example"})");
  EXPECT_EQ(files.getAvatarHost(kBob), "https://images.example");
}

TEST_F(Sessions, TheServersListArchivesRenamesAndRemoves) {
  // Returns the session so that its fields can be checked in the same expression. The items used
  // here carry no message object, and last must stay null even for "lastMsg":"none".
  const auto apply = [&](const SessionPtr& session, std::string_view item) {
    MessagePtr last;
    EXPECT_EQ(parseServerSession(client, *session, parseJsonOrNull(item), last).code, 0);
    EXPECT_EQ(last, nullptr);
    return session;
  };
  // For a single chat the name in the ext data wins over the title; for the group neither is
  // taken.
  const char* item = R"({"archiveStatus":1,"title":"T","sessionExtData":"{\"name\":\"N\"}"})";
  const SessionPtr single = apply(open(), item);
  EXPECT_EQ(single->title, "N");
  EXPECT_EQ(single->status, kStatusArchived);
  EXPECT_EQ(apply(open("g.a@x.test", ChatType::Group), item)->title, "");

  // With no archiveStatus in the item, the archived flag set before is cleared.
  apply(single, R"({"title":"T","lastMsg":"none"})");
  EXPECT_EQ(single->title, "T");
  EXPECT_EQ(single->status, 0);
  EXPECT_TRUE(fillTitleAndAvatar(*single, nullptr)) << "the avatar is in another domain";

  // Status 2 removes the stored session, whereas 1 above only marked it.
  apply(single, R"({"archiveStatus":2})");
  EXPECT_EQ(stored(), nullptr);
}

}  // namespace
}  // namespace lvrx
