/*
 * Checks how a message creates, confirms, renames or marks the contact of the person it is
 * exchanged with. Most tests store a contact in a chosen state, pass a message through the chat
 * manager and compare the row that the database holds afterwards. The same pair of addresses is
 * used throughout a test, so later steps build on the row that earlier ones left.
 */
#include "chat/message/chatfixture.h"
#include "chat/model/tcontact.h"

namespace lvrx {
namespace {

class ChatContacts : public test::ChatTest {
 protected:
  // Null when there is no such contact, which tests use to show that none was added.
  ContactPtr stored() {
    ContactPtr contact;
    db.getContact(own, peer, contact, /*includeGroups=*/false, /*includeDeleted=*/false);
    return contact;
  }

  // The stored contact afterwards.
  ContactPtr apply(const MessagePtr& message) {
    ContactPtr contact;
    // The contact handed back here is ignored: what counts is the row that apply() reads from the
    // database.
    chat.createOrUpdateContactByMessage(message, contact);
    return stored();
  }

  // Takes a copy and fills in both addresses, so that a test states only the fields it is about.
  void store(TContact contact) {
    contact.myQuarid = own;
    contact.quarid = peer;
    db.saveContactList({std::make_shared<TContact>(contact)});
  }

  // The message always comes from the peer; `address` says whose card it carries, which may be
  // somebody else's.
  MessagePtr cardOf(const std::string& address, const std::string& name) {
    Json::Value content;
    content["desc"] = address;
    content["feedId"] = "BEGIN:VCARD\nVERSION:3.0\nN:" + name + "\nEND:VCARD\n";
    const MessagePtr message = textFrom(peer);
    message->bodyType = BodyType::VCard;
    message->content = writeCompactJson(content);
    return message;
  }

  size_t notices() {
    MessageList messages;
    db.getMessagesOfBodyType(sessionId, BodyType::Notice, messages);
    return messages.size();
  }
};

TEST_F(ChatContacts, WritingToSomebodyMakesThemAContactUnlessTheContentIsNoJson) {
  const MessagePtr plain = textFrom(own);
  plain->content = "just text";
  EXPECT_FALSE(apply(plain));

  const ContactPtr contact = apply(textFrom(own));
  ASSERT_TRUE(contact);
  // The message carries no nickname, so the name falls back to the user part of the address.
  EXPECT_EQ(contact->name, addressUser(peer));
  EXPECT_EQ(contact->status, kStatusConfirmed);
  EXPECT_EQ(contact->isEmail, 0);
  EXPECT_FALSE(contact->pubKey.empty());
}

TEST_F(ChatContacts, AStrangerIsConfirmedOnceAndNotByACall) {
  store({.status = kStatusStranger, .name = "Stranger"});
  const MessagePtr call = textFrom(own);
  call->bodyType = BodyType::Call;
  EXPECT_EQ(apply(call)->status, kStatusStranger);
  EXPECT_EQ(apply(textFrom(own))->status, kStatusConfirmed);
  apply(textFrom(own));
  // Two texts followed the call, but only the first changed the status, so there is one notice.
  EXPECT_EQ(notices(), 1u);
}

TEST_F(ChatContacts, ThePeersNameAndOwnCardAreFollowedUnlessTheUserOrAnOrganisationOwnsThem) {
  const MessagePtr named = textFrom(peer);
  named->nickName = "Nick";
  const struct {
    const char* why;
    TContact before;
    MessagePtr message;
    std::string name;
  } kCases[] = {
      {"a new name", {.name = "Old"}, named, "Nick"},
      {"their card", {.name = "Old"}, cardOf(peer, "Card"), "Card"},
      {"somebody else's card", {.name = "Old"}, cardOf("x@one.test", "Card"), "Old"},
      {"an edited card", {.name = "Old", .cardEdited = true}, named, "Old"},
      {"a colleague", {.src = ContactSource::OrgDirectory, .name = "Old"}, named, "Old"},
  };
  for (const auto& [why, before, message, name] : kCases) {
    // Puts the starting state back, since the case before may have renamed the contact.
    store(before);
    EXPECT_EQ(apply(message)->name, name) << why;
  }
}

TEST_F(ChatContacts, AnEmptyOwnMessageRenamesThePeerButARevokedOneDoesNot) {
  store({.name = "Old"});
  const MessagePtr message = textFrom(own);
  message->nickName = "Nick";
  message->content = "{}";
  // Content and nickname stay the same in both steps, so the alive status alone decides whether
  // the name is taken.
  message->aliveStatus = AliveStatus::Revoked;
  EXPECT_EQ(apply(message)->name, "Old");
  message->aliveStatus = AliveStatus::Live;
  EXPECT_EQ(apply(message)->name, "Nick");
}

TEST_F(ChatContacts, ASuspiciousSenderIsMarkedAndNeverAdded) {
  // With no contact to carry the mark, it goes on the session, which must therefore exist first.
  sessionWith(peer, /*create=*/true);
  const MessagePtr message = textFrom(peer);
  message->suspicious = 1;
  EXPECT_FALSE(apply(message));
  EXPECT_TRUE(hasStatus(sessionWith(peer)->status, kStatusSuspicious));

  // Once the sender is a contact, the same message marks the contact itself.
  store({.name = "Known"});
  EXPECT_TRUE(hasStatus(apply(message)->status, kStatusSuspicious));
}

}  // namespace
}  // namespace lvrx
