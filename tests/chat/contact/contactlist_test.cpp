/*
 * Feeds contact list replies to the client through a canned gateway answer and looks at what
 * reaches the local database. A sync carries a version, which is stored with the rows and sent
 * along with the next request. The tests therefore build on each other's state: register the
 * account first, then sync with rising versions.
 */
#include "chat/api/icontactmanager.h"
#include "chat/db/tdbimpl.h"
#include "chat/model/quarid.h"
#include "chat/model/tcontact.h"
#include "support/liveclient.h"

namespace lvrx {
namespace {

constexpr char kAnn[] = "ann@list.test";

class ContactListTest : public test::LiveClientTest {
 protected:
  int sync(int version, const std::string& relations) {
    answerGateway(CMD_R_GET_CONTACT, R"({"code": 200, "data": {"version": )" +
                                         std::to_string(version) + R"(, "relations": )" +
                                         relations + "}}");
    return contacts.getContactListFromServer(kAnn).code;
  }

  // The result code is dropped, so a null pointer is the sign that nothing was found.
  ContactPtr find(const std::string& peer, const std::string& owner = kAnn) {
    ContactPtr contact;
    contacts.getLocalContact(peer, owner, contact, true);
    return contact;
  }

  IContactManager& contacts = client.getContactManager();
  LVRXDBImpl& db = LVRXDBImpl::getInstance();
};

TEST_F(ContactListTest, ASyncStoresTheAccountsOwnRelationsAndKeepsEditedCards) {
  ASSERT_EQ(contacts.registerQuarid(kAnn).code, kOk);
  // The first relation names no owner and counts as the account's own, the second matches in spite
  // of its upper case, and the third belongs to eve and must be stored for neither account.
  const std::string relations = R"([
      {"oppositeQuarid": "bob@list.test", "oppositeVcard": "BEGIN:VCARD\nN:Bob\nEND:VCARD\n"},
      {"myQuarid": "ANN@list.test", "oppositeQuarid": "x@gmail.com", "myVcardId": "7"},
      {"myQuarid": "eve@list.test", "oppositeQuarid": "spy@list.test"}])";
  ASSERT_EQ(sync(3, relations), kOk);
  const ContactPtr bob = find("bob@list.test");
  ASSERT_TRUE(bob && find("x@gmail.com"));
  EXPECT_EQ(bob->name, "Bob");
  EXPECT_EQ(find("x@gmail.com")->isEmail, 1);
  EXPECT_EQ(find("x@gmail.com")->myCardid, 7);
  EXPECT_FALSE(find("spy@list.test") || find("spy@list.test", "eve@list.test"));

  // The next sync sends Bob's old card again. The edited mark has to keep Robert from being
  // overwritten.
  bob->cardEdited = true;
  bob->cardContent = "BEGIN:VCARD\nN:Robert\nEND:VCARD\n";
  db.saveContactList({bob});
  ASSERT_EQ(sync(4, relations), kOk);
  // Index 1 is the second request, which reports version 3 as stored by the first sync.
  EXPECT_EQ(frames(CMD_R_GET_CONTACT)[1]["json"]["query"]["version"], 3);
  CardPtr card;
  ASSERT_EQ(contacts.getContactCard(kAnn, "bob@list.test", card).code, kOk);
  EXPECT_EQ(card->name, "Robert");

  // A malformed list stores neither its rows nor its version, so it is asked for again.
  EXPECT_EQ(sync(5, "null"), kErrJson);
  EXPECT_EQ(sync(5, R"([{"oppositeQuarid": "new@list.test"}, {"status": "x"}])"), kErrFailed);
  EXPECT_FALSE(find("new@list.test"));
  EXPECT_EQ(db.getQuarid(kAnn)->contactVersion, 4);
}

}  // namespace
}  // namespace lvrx
