/*
 * Tests the search in an organisation's web directory, from the signed request to the contacts
 * read from the reply. The search takes its URL and signing key from the stored domain record, so
 * SetUp creates the organisation and fetches its domain before a test begins. Later tests replace
 * the reply, or the record itself, to reach the error paths.
 */
#include "chat/api/icontactmanager.h"
#include "chat/db/tdbimpl.h"
#include "chat/model/tcontact.h"
#include "common/text.h"
#include "support/judges.h"
#include "support/liveclient.h"

namespace lvrx {
namespace {

constexpr char kAnn[] = "ann@search.test";

class WebSearchTest : public test::LiveClientTest {
 protected:
  void SetUp() override {
    service.call("organisation.create", R"({"domain": "search.test", "signKey": "k3y"})");
    DomainList domains;
    ASSERT_EQ(contacts.getOrgDomainListFromServer(kAnn, domains).code, kOk);
  }

  TError search(const std::string& keyword = "x") {
    // Contacts left from an earlier search would hide that a failed one returns nothing.
    found.clear();
    return contacts.searchWebContactListFromServer(kAnn, keyword, found);
  }

  IContactManager& contacts = client.getContactManager();
  ContactList found;
};

TEST_F(WebSearchTest, SignsTheKeywordAsGivenAndReadsTheCardsFound) {
  service.call("organisation.members", R"({"domain": "search.test", "put": [
      {"quarid": "zs@search.test", "name": "张 三&co", "department": "Sales"},
      {"quarid": "other@search.test", "name": "Other"}]})");
  ASSERT_EQ(search("张 三&").code, kOk);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]->quarid, "zs@search.test");
  EXPECT_EQ(found[0]->org, "Sales");
  EXPECT_EQ(found[0]->src, ContactSource::OrgDirectory);

  const Json::Value query = httpRequests("/search")[0]["query"];
  // The signature covers the keyword before URL encoding, so its own & stands next to the
  // separator and gives "&&". The key goes into the signed text last.
  std::string signedText = "keyword=张 三&&quarid=";
  signedText.append(kAnn).append("&timestamp=" + query["timestamp"].asString()).append("&key=k3y");
  EXPECT_EQ(query["sign"].asString(),
            toUpper(test::outputOf({"md5sum"}, signedText).substr(0, 32)));
}

TEST_F(WebSearchTest, ReportsBadRepliesAndFollowsOnlyWebUrls) {
  // A refusal by the directory, here code 7, comes out as 3, while a success without data is an
  // empty result and no error.
  const std::pair<const char*, int> kReplies[] = {
      {"<html>", kErrJson},
      {R"({"data": []})", kErrFailed},
      {R"({"code": 7, "message": "no"})", 3},
      {R"({"code": 0, "data": [{"src": "x"}]})", kErrFailed},
      {R"({"code": 0})", kOk},
  };
  for (const auto& [reply, code] : kReplies) {
    answerHttp("/search", reply);
    EXPECT_EQ(search().code, code) << reply;
    EXPECT_TRUE(found.empty()) << reply;
  }

  // Without a scheme, libcurl would guess one.
  const std::string bareUrl = replaceAll(service.url("/search"), "http://", "");
  LVRXDBImpl::getInstance().saveDomainList({std::make_shared<TDomain>(TDomain{
      .domain = "search.test", .contactWebSource = R"([{"searchUrl": ")" + bareUrl + "\"}]"})});
  // The count is taken before the search and must not change, which shows that the URL was refused
  // before a request went out.
  const auto asked = httpRequests("/search").size();
  EXPECT_EQ(search().code, kErrHttp);
  EXPECT_EQ(httpRequests("/search").size(), asked);
  EXPECT_EQ(contacts.searchWebContactListFromServer("x@unknown.test", "x", found).desc,
            "can not find domain");
}

}  // namespace
}  // namespace lvrx
