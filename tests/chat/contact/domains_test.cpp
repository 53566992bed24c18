/*
 * Checks how the client learns which domains belong to organisations, first from the reply for one
 * address, then from the list of all organisations. Accepted domains are stored, and isOrgDomain
 * and isFriendlyDomain answer from that state, so a lookup from the server has to come before
 * them.
 */
#include "chat/api/icontactmanager.h"
#include "chat/db/tdbimpl.h"
#include "support/liveclient.h"

namespace lvrx {
namespace {

class DomainsTest : public test::LiveClientTest {
 protected:
  IContactManager& contacts = client.getContactManager();
  DomainList domains;
};

TEST_F(DomainsTest, OnlyAnAcceptedReplyIsRemembered) {
  // The replies fail at successive stages: an error code, no JSON, data that is no list, and a row
  // with a mode that is no number.
  const std::pair<const char*, int> kReplies[] = {
      {R"({"code": 500})", 500},
      {"<html>", kErrJson},
      {R"({"data": {}})", kErrJson},
      {R"({"data": [{"domain": "org.test", "activationMode": "one"}]})", kErrFailed},
  };
  for (const auto& [reply, code] : kReplies) {
    answerHttp("/otm/*", reply);
    EXPECT_EQ(contacts.getOrgDomainListFromServer("ann@org.test", domains).code, code) << reply;
  }
  EXPECT_FALSE(contacts.isOrgDomain("ann@org.test"));

  service.call("http.requests.clear");
  service.call("domains.add",
               R"({"domain": "org.test", "activationMode": 1, "friendlyDomain": "a.test,b.test"})");
  for (size_t round = 1; round <= 2; ++round) {
    EXPECT_EQ(contacts.getOrgDomainListFromServer("ann@org.test", domains).code, kOk);
    // Results are appended to the caller's list, so it grows by one each round, though only the
    // first round sends a request.
    EXPECT_EQ(domains.size(), round);
  }
  EXPECT_EQ(httpRequests("/otm/*").size(), 1);
  EXPECT_TRUE(contacts.isOrgDomain("bob@org.test"));
  EXPECT_TRUE(contacts.isFriendlyDomain("ann@org.test", "bob@b.test"));
  // Friendship runs one way: org.test names b.test as a friend, but b.test names nobody.
  EXPECT_FALSE(contacts.isFriendlyDomain("bob@b.test", "ann@org.test"));

  domains.clear();
  const TError none = contacts.getOrgDomainListFromServer("x@nowhere.example", domains);
  EXPECT_EQ(none.code, kOk);
  EXPECT_EQ(none.desc, "not found any domain for quarid:x@nowhere.example");
}

TEST_F(DomainsTest, TheListOfOrganisationsKeepsStoredLinks) {
  service.call("domains.add",
               R"({"domain": "firm.test", "activationMode": 1, "contactResource": "link"})");
  service.call("domains.add", R"({"domain": "other.test", "activationMode": 1})");
  // The order matters: the link is stored first, so that the list of organisations, read next, has
  // something it could overwrite.
  ASSERT_EQ(contacts.getOrgDomainListFromServer("ann@firm.test", domains).code, kOk);
  ASSERT_EQ(contacts.getOrgDomainsFromLvrxDns(domains).code, kOk);

  EXPECT_TRUE(contacts.isOrgDomain("bob@other.test"));
  DomainPtr firm;
  ASSERT_TRUE(LVRXDBImpl::getInstance().getDomain("firm.test", firm));
  EXPECT_EQ(firm->contactSource, "link");
}

}  // namespace
}  // namespace lvrx
