// What the contact manager does for the device itself: its push id and its phone book.
#include "chat/api/icontactmanager.h"
#include "chat/db/tdbimpl.h"
#include "chat/model/quarid.h"
#include "chat/model/tcontact.h"
#include "support/liveclient.h"
#include "support/wait.h"

namespace lvrx {
namespace {

using testing::HasSubstr;
using testing::Not;

class DeviceTest : public test::LiveClientTest {
 protected:
  IContactManager& contacts = client.getContactManager();
};

TEST_F(DeviceTest, APushIdIsBoundAndUnboundAndNeverLogged) {
  const std::string ann = "ann@push.test";
  const std::string pushId = "push-id-of-the-device";
  ASSERT_EQ(contacts.registerQuarid(ann).code, kOk);
  ASSERT_TRUE(client.login(ann, /*force=*/true).isSuccess());
  // The login result alone does not show that the first synchronisation is done, so the test waits
  // until its time has been stored.
  const auto synced = [&] { return LVRXDBImpl::getInstance().getQuarid(ann)->lastInitialTime > 0; };
  ASSERT_TRUE(test::waitUntil(synced));

  EXPECT_EQ(contacts.bindPushId(ann, pushId, "desktop").code, kOk);
  // The whole body is compared, so a surplus field fails the test as well as a missing one. The
  // appId is expected to be empty although the caller passes none.
  Json::Value body = test::json(R"({"appId": "", "appType": "desktop"})");
  body["quarid"] = ann;
  body["pushId"] = pushId;
  body["deviceId"] = client.getClientConfig().getLoginInfo().device.deviceId;
  EXPECT_EQ(frames(CMD_P_BIND_PUSH_ID)[0]["json"]["body"], body);
  EXPECT_EQ(contacts.unbindPushId(ann, pushId).code, kOk);
  // The binding is already gone, and the 404 of the service reaches the caller.
  EXPECT_EQ(contacts.unbindPushId(ann, pushId).code, 404);

  // Only 200 counts as success here: 201 without a description becomes "server error", and a code
  // sent as a string is malformed.
  answerGateway(CMD_P_BIND_PUSH_ID, R"({"code": 201})");
  EXPECT_EQ(contacts.bindPushId(ann, pushId, "desktop").desc, "server error");
  answerGateway(CMD_P_BIND_PUSH_ID, R"({"code": "200"})");
  EXPECT_EQ(contacts.bindPushId(ann, pushId, "desktop").code, kErrJson);

  // Finding the unbind line proves that the log covers these calls. Without it, the missing push
  // id would prove nothing.
  const std::string log = client.getLastLogLines(1000);
  EXPECT_THAT(log, HasSubstr("unbindPushId qurid:" + ann));
  EXPECT_THAT(log, Not(HasSubstr(pushId)));
}

TEST_F(DeviceTest, ThePhoneBookReportsWhatItDoesNotHold) {
  const auto entry = std::make_shared<TPhoneContact>();
  entry->phoneNumber = "555-0100";
  entry->quarid = "bob@phone.test";
  EXPECT_EQ(contacts.savePhoneContacts({}).code, kOk);
  ASSERT_EQ(contacts.addPhoneContacts({entry}).code, kOk);
  // A new entry starts as unread and changes sides only through markPhoneContactsRead.
  EXPECT_EQ(contacts.getUnreadPhoneContacts().size(), 1u);
  ASSERT_EQ(contacts.markPhoneContactsRead().code, kOk);
  EXPECT_EQ(contacts.getReadPhoneContacts().size(), 1u);
  EXPECT_EQ(contacts.searchPhoneContacts("0100").size(), 1u);

  EXPECT_EQ(contacts.deletePhoneContact(entry->phoneNumber, entry->quarid).code, kOk);
  // The only entry was deleted just before, so deleting by address has nothing to remove and
  // reports an error, as does the search by number.
  EXPECT_EQ(contacts.deletePhoneContactsByQuarid(entry->quarid).desc, "local db error");
  PhoneContactList found;
  EXPECT_EQ(contacts.getPhoneContactsByNumber(entry->phoneNumber, found).code, kErrFailed);
}

}  // namespace
}  // namespace lvrx
