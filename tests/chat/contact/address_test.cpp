/*
 * Runs the address functions of the contact manager against a live client, with a service that the
 * tests steer through service.call and canned replies from answerHttp. Results come back twice: as
 * an error code, and in detail, which the fixture keeps from one lookup to the next within a test.
 * Request counts then tell whether an answer came from the service or from what the client already
 * held.
 */
#include "chat/api/icontactmanager.h"
#include "chat/model/quarid.h"
#include "support/liveclient.h"

namespace lvrx {
namespace {

class AddressTest : public test::LiveClientTest {
 protected:
  int lookUp(const std::string& address) {
    return contacts.getQuridDetailFromServer(address, detail).code;
  }

  IContactManager& contacts = client.getContactManager();
  QuaridPtr detail;
};

TEST_F(AddressTest, ActivationPublishesTheKeyUnderTheLowerCaseAddress) {
  // The &, +, = and blank in address and code have a meaning in URLs and form data, so the
  // activation succeeds only if they arrive unchanged.
  const std::string address = "a&b+c@activate.test";
  service.call("registration.invite", R"({"address": "a&b+c@activate.test", "code": "1 &=2"})");
  EXPECT_EQ(contacts.preRegisterQuarid(address).code, kOk);
  EXPECT_EQ(contacts.activateQuarid(address, "wrong").code, 403);
  EXPECT_FALSE(contacts.getQuridDetail(address, detail).isSuccess());

  // Another case and outer blanks still name the same account, whose key is then found under the
  // lower-case address.
  EXPECT_EQ(contacts.activateQuarid(" A&B+C@activate.test ", "1 &=2").code, kOk);
  ASSERT_EQ(contacts.getQuridDetail(address, detail).code, kOk);
  EXPECT_EQ(detail->pubKey, test::KeyStoreFolder::publicKeyOf(address));
  EXPECT_TRUE(client.checkVKMValidity(address));
  EXPECT_EQ(contacts.preRegisterQuarid(address).code, 409);
  int status = 0;
  EXPECT_EQ(contacts.checkActivationStatus(address, status).code, kOk);
  EXPECT_EQ(status, 1);
}

TEST_F(AddressTest, AFailedRegistrationStoresNoAccount) {
  // A code in the reply is passed on as it is, JSON without a code is kErrBadReply, and text that
  // is no JSON is kErrJson.
  const std::pair<const char*, int> kReplies[] = {
      {R"({"code": 409})", 409}, {"{}", kErrBadReply}, {"<html>", kErrJson}};
  for (const auto& [reply, code] : kReplies) {
    answerHttp("/register", reply);
    EXPECT_EQ(contacts.registerQuarid("ann@refused.test").code, code) << reply;
  }
  EXPECT_FALSE(contacts.getQuridDetail("ann@refused.test", detail).isSuccess());
  EXPECT_EQ(contacts.registerQuarid("ann@nowhere.example").code, kErrDns);
}

TEST_F(AddressTest, OnlyTheProviderListOrTheServiceMakesAnAddressPlainEmail) {
  // eu.gmail.com counts as plain email without a request, but eu.live.com below does not, so a
  // subdomain is not matched for every provider.
  for (const char* address : {"x@gmail.com", "x@eu.gmail.com", "x@live.com"}) {
    EXPECT_EQ(lookUp(address), kErrAddressIsEmail) << address;
  }
  EXPECT_EQ(httpRequests("/domains/*").size(), 0);

  for (const char* address : {"x@notgmail.com", "x@eu.live.com"}) {
    // The fault is used up by the first lookup. A failed request must not be remembered as an
    // answer, so the second lookup asks again and learns that this is plain email.
    service.call("http.fault", R"({"kind": "answer", "status": 503})");
    EXPECT_EQ(lookUp(address), kErrHttp) << address;
    EXPECT_EQ(detail, nullptr);
    EXPECT_EQ(lookUp(address), kErrAddressIsEmail) << address;
  }
}

TEST_F(AddressTest, OnlyTheAddressesOwnKeyIsTakenAndRemembered) {
  service.call("registration.publish", R"({"address": "bob@keys.test", "publicKey": "KEY"})");
  // Only a record of the address itself may say that it has no key; another reply is unusable.
  const std::pair<const char*, int> kRecords[] = {
      {R"({"quarid": "eve@keys.test", "pubKey": "EVE"})", kErrJson},
      {R"({"quarid": "bob@keys.test"})", kErrNoPublicKey},
      {"[]", kErrJson},
  };
  for (const auto& [data, code] : kRecords) {
    answerHttp("/publish/quarids/*", std::string(R"({"code": 200, "data": )") + data + "}");
    EXPECT_EQ(lookUp("bob@keys.test"), code) << data;
  }
  // The first canned reply carried a key for eve. Had it been stored under her address, this
  // lookup would succeed.
  EXPECT_EQ(lookUp("eve@keys.test"), kErrNoPublicKey);
  const TError tricked =
      contacts.getQuridDetailFromServer("bob@keys.test?x/../bob@keys.test", detail);
  EXPECT_FALSE(tricked.isSuccess());
  EXPECT_TRUE(!detail || detail->pubKey.empty()) << tricked.code << " " << tricked.desc;

  // Earlier requests would spoil the count below, where two lookups may cost one request.
  service.call("http.requests.clear");
  for (int round = 0; round < 2; ++round) {
    ASSERT_EQ(lookUp(" bob@keys.test"), kOk);
    EXPECT_EQ(detail->pubKey, "KEY");
  }
  EXPECT_EQ(httpRequests("/publish/quarids/*").size(), 1);
}

}  // namespace
}  // namespace lvrx
