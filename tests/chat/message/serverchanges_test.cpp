// The operations with the server that no command reaches.
#include "chat/message/chatfixture.h"
#include "chat/model/quarid.h"
#include "chat/model/tcontact.h"

namespace lvrx {
namespace {

using ChatServerChanges = test::ChatTest;

// The batch request decides the outcome. If it is refused, its code is returned and both messages
// stay Live. Once it is accepted, the result is 0 and both become Trashed, even though a request
// that follows it is answered with 404.
TEST_F(ChatServerChanges, AnAcceptedBatchDeleteHoldsWhateverTheSingleDeletesAnswer) {
  const MessagePtr first = textFrom(own);
  const MessagePtr second = textFrom(peer);
  ASSERT_TRUE(db.saveMessageList({first, second}));
  const std::vector<std::string> ids{first->msgId, "unknown", second->msgId};
  // A set drops duplicates, so a set with one element shows that both messages have that same
  // status; a half-done delete would give two elements.
  const auto states = [&] {
    return std::set{db.getMessage(sessionId, first->msgId)->aliveStatus,
                    db.getMessage(sessionId, second->msgId)->aliveStatus};
  };
  // An empty id list is refused with code 3 before anything is sent: the frame count at the end
  // has no place for this call.
  EXPECT_EQ(chat.deleteMessagesFromServer(sessionId, {}, /*singleChat=*/true).code, 3);

  answerGateway(CMD_S_DELETE_MESSAGE, R"({"code": 500})", own);
  EXPECT_EQ(chat.deleteMessagesFromServer(sessionId, ids, /*singleChat=*/true).code, 500);
  EXPECT_EQ(states(), std::set{AliveStatus::Live});

  answerGateway(CMD_S_DELETE_MESSAGE, R"({"code": 200})", own);
  // Prepared answers are used up in order: the batch takes the 200, and the next delete frame
  // takes this 404.
  answerGateway(CMD_S_DELETE_MESSAGE, R"({"code": 404})", own);
  EXPECT_EQ(chat.deleteMessagesFromServer(sessionId, ids, /*singleChat=*/true).code, 0);
  EXPECT_EQ(states(), std::set{AliveStatus::Trashed});
  // One frame belongs to the refused batch and three to the accepted one. The batch and a single
  // delete for each of three ids would make four, so not every id gets its own.
  EXPECT_EQ(frames(CMD_S_DELETE_MESSAGE).size(), 1u + 3u);
}

// The next request continues from 9, the version of the one usable entry. The list's own 7 is
// lower, the entry with version 11 names no session, and the 3 is not an object. Taking 11 would
// skip changes that were never applied.
TEST_F(ChatServerChanges, TheListOfMutedSessionsContinuesFromItsHighestVersion) {
  const auto account = std::make_shared<Quarid>();
  account->quarid = own;
  ASSERT_TRUE(db.saveQuarid(account));
  sessionWith(peer, /*create=*/true);
  answerGateway(CMD_P_GET_NO_DISTURB_SESSIONS,
                R"({"code": 200, "data": {"version": 7, "statuses": [{"version": 11}, 3,
                    {"status": 1, "version": 9, "toQuarid": ")" +
                    peer + R"("}]}})",
                own);

  EXPECT_EQ(chat.getDisturbSessionsFromServer(own).code, 0);
  EXPECT_TRUE(hasStatus(sessionWith(peer)->status, kStatusNoDisturb));
  EXPECT_EQ(chat.getDisturbSessionsFromServer(own).code, 0);
  // Index 1 is the second request, which shows the version kept from the first answer.
  EXPECT_EQ(frames(CMD_P_GET_NO_DISTURB_SESSIONS)[1]["json"]["query"]["version"].asInt(), 9);
}

// The server has the list's settings, a contact's included: nothing goes back, also when the
// server would refuse it.
TEST_F(ChatServerChanges, TheListOfMutedSessionsIsStoredHereAlone) {
  const auto account = std::make_shared<Quarid>();
  account->quarid = own;
  ASSERT_TRUE(db.saveQuarid(account));
  auto contact = std::make_shared<TContact>();
  contact->myQuarid = own;
  contact->quarid = peer;
  contact->status = kStatusConfirmed | kStatusTop;
  ASSERT_TRUE(db.saveContactList({contact}));
  sessionWith(peer, /*create=*/true);
  answerGateway(CMD_R_UPDATE_CONTACT, R"({"code": 500})", own);
  answerGateway(CMD_P_GET_NO_DISTURB_SESSIONS,
                R"({"code": 200, "data": {"version": 2, "statuses": [
                    {"status": 1, "version": 2, "toQuarid": ")" +
                    peer + R"("}]}})",
                own);

  EXPECT_EQ(chat.getDisturbSessionsFromServer(own).code, 0);
  // The mask limits the comparison to the bits that a contact holds too, so other bits of the
  // session status cannot disturb it.
  EXPECT_EQ(sessionWith(peer)->status & kStatusBitsKeptInContact, kStatusTop | kStatusNoDisturb);
  ContactPtr stored;
  ASSERT_TRUE(db.getContact(own, peer, stored, /*includeGroups=*/false, /*includeDeleted=*/false));
  // The mute bit is added to the contact's status; Confirmed and Top must survive, so the status
  // may not simply be replaced.
  EXPECT_EQ(stored->status, kStatusConfirmed | kStatusTop | kStatusNoDisturb);
  EXPECT_TRUE(frames(CMD_R_UPDATE_CONTACT).empty());
}

TEST_F(ChatServerChanges, AcceptedExtDataRenamesTheSession) {
  sessionWith(peer, /*create=*/true);
  chat.modifySingleChatSessionExtDataAsync(own, peer, {.name = "Renamed"});
  // The call returns before the title is changed, so the title has to be polled for.
  EXPECT_TRUE(test::waitUntil([&] { return sessionWith(peer)->title == "Renamed"; }));
}

}  // namespace
}  // namespace lvrx
