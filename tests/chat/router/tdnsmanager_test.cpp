#include "chat/router/tdnsmanager.h"

#include <gmock/gmock.h>

#include <future>

#include "chat/model/clientconfig.h"
#include "chat/model/quarid.h"
#include "common/json.h"
#include "http/replylimits.h"
#include "support/standinservice.h"
#include "support/testdb.h"
#include "support/wait.h"

namespace lvrx::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

const std::string kGateway = "gateway.service";
const std::string kAnn = "ann@one.test";

class Router : public DbTest {
 protected:
  Router() {
    config.setDnsUrl(service.url(""));
    config.setLvrxDnsUrl(service.url(""));
    // The root document is saved in this folder as smartDns.json.
    config.setDownloadPath(dir.path());
    startRun();
  }

  // A router as the next start of the engine finds it. Its detail fetcher knows only Ann.
  void startRun() {
    // emplace destroys the previous router before it builds the next one, so two runs never
    // overlap. The fetcher hands over the domain by calling back into the router in the middle of
    // a lookup, so a lookup may not hold a lock that saveQuaridDns needs.
    router.emplace(config, db, [this](const std::string& address) {
      ++detailRequests;
      if (address != kAnn) return false;
      router->saveQuaridDns(address, std::make_shared<Quarid>(Quarid{.domain = domain}));
      return true;
    });
  }

  // The first get starts the load and may return an empty text; the second reads what the load
  // brought.
  std::string loadedRootUrl(const std::string& key) {
    router->get(key);
    router->waitForLoad(std::chrono::minutes(1));
    return router->get(key);
  }

  // The next request gets this reply.
  void answer(const std::string& body, int status = 200) {
    Json::Value fault;
    fault["kind"] = "answer";
    fault["status"] = status;
    fault["body"] = body;
    service.call("http.fault", fault);
  }

  std::vector<std::string> requests() {
    std::vector<std::string> urls;
    for (const Json::Value& request : service.call("http.requests"))
      urls.push_back(readString(request, "url"));
    return urls;
  }

  // The members below take their URLs from the service, and members are initialised in order of
  // declaration, so it has to come first.
  StandInService service;
  const std::string gateway = service.endpoint("gateway");
  const std::string gateway2 = service.endpoint("gateway2");
  const std::string domain = service.url("/routers/one.test");
  ClientConfig config;
  int detailRequests = 0;
  // Declared last and therefore destroyed first, while the config and the counter that it and its
  // fetcher use still exist.
  std::optional<TDnsManager> router;
};

TEST_F(Router, TheRootDocumentLoadsOnceInTheBackground) {
  service.call("http.fault", R"({"kind": "hold"})");
  EXPECT_EQ(router->get(kGateway), "");
  service.call("http.requests.wait");
  // The reply is still held, so this wait has to end by its time-out and leave the key unknown.
  router->waitForLoad(std::chrono::milliseconds(1));
  EXPECT_EQ(router->get(kGateway), "");

  service.call("http.release");
  EXPECT_EQ(loadedRootUrl(kGateway), gateway);
  // A key that the loaded document lacks gives an empty text and starts no further load: one
  // request remains in the list.
  EXPECT_EQ(router->get("unknown.service"), "");
  router.reset();
  EXPECT_THAT(requests(), ElementsAre("/router/0"));
}

TEST_F(Router, ARejectedRootDocumentIsNotSavedAndIsAskedForAgain) {
  config.setDnsUrl("");
  EXPECT_EQ(loadedRootUrl(kGateway), "");
  EXPECT_THAT(requests(), IsEmpty());

  config.setDnsUrl(service.url(""));
  // HTTP reports success here, but the code in the body does not, so neither the URL "no" nor the
  // file may come from this reply. The next get asks again.
  answer(R"({"code": 500, "data": {"update": [{"domain": "gateway.service", "url": "no"}]}})");
  router->load(config.getDnsUrl());
  router->waitForLoad(std::chrono::minutes(1));
  EXPECT_EQ(dir.read("smartDns.json"), "");
  EXPECT_EQ(loadedRootUrl(kGateway), gateway);
}

// The second run answers from the file with the old URL while the new document loads and is saved.
// That run keeps its first answer even then; the new URL appears in the third run, where refused
// requests leave the file as its only source.
TEST_F(Router, TheSavedRootDocumentServesOneMoreRun) {
  ASSERT_EQ(loadedRootUrl(kGateway), gateway);
  service.call("router.move");
  startRun();
  EXPECT_EQ(router->get(kGateway), gateway);
  ASSERT_TRUE(
      waitUntil([&] { return dir.read("smartDns.json").find(gateway2) != std::string::npos; }));
  EXPECT_EQ(router->get(kGateway), gateway);

  service.call("http.fault", R"({"kind": "refuse", "times": -1})");
  startRun();
  EXPECT_EQ(router->get(kGateway), gateway2);
}

// The first three lookups may use only what is stored, so they cause neither a detail request nor
// an HTTP one. Bob costs one detail request, which fails before any URL is asked for.
TEST_F(Router, EachLookupGoesOnlyAsFarAsItMay) {
  EXPECT_EQ(router->getQuaridServiceUrl(kAnn, kGateway, /*localOnly=*/true), "");
  EXPECT_EQ(router->getCachedQuaridServiceUrl(kAnn, kGateway), "");
  EXPECT_EQ(router->getDomainServiceUrl(domain, kGateway, /*allowLoad=*/false), "");
  EXPECT_EQ(detailRequests, 0);
  EXPECT_EQ(router->getQuaridServiceUrl("bob@one.test", kGateway, /*localOnly=*/false), "");
  EXPECT_THAT(requests(), IsEmpty());

  // This way asks the service for the hosts of Ann's domain and then loads the domain's document,
  // but does not store the domain for her, as the next line shows. The lookup after it needs the
  // fetcher, bringing the count to 2, yet no new document.
  EXPECT_EQ(router->getQuaridServiceUrlByHosts(kAnn, kGateway), gateway);
  EXPECT_EQ(router->getDomainOfQuarid(kAnn), "");
  EXPECT_EQ(router->getQuaridServiceUrl(kAnn, kGateway, /*localOnly=*/false), gateway);
  EXPECT_EQ(router->getQuaridServiceUrl(kAnn, "unknown.service", /*localOnly=*/false), "");
  EXPECT_EQ(router->getCachedQuaridServiceUrl(kAnn, kGateway), gateway);
  EXPECT_EQ(detailRequests, 2);
  EXPECT_THAT(requests(), ElementsAre("/domains/one.test/hosts", "/routers/one.test/-1"));
}

TEST_F(Router, StoredUrlsOutliveARunAndYieldToANewerDocument) {
  ASSERT_EQ(router->getQuaridServiceUrl(kAnn, kGateway, /*localOnly=*/false), gateway);
  service.call("router.move", R"({"domain": "one.test"})");
  restart();
  startRun();
  // The service has already moved, but the stored URL is used without asking.
  EXPECT_EQ(router->getQuaridServiceUrl(kAnn, kGateway, /*localOnly=*/false), gateway);
  router->loadDomain(domain);
  EXPECT_EQ(router->getCachedQuaridServiceUrl(kAnn, kGateway), gateway2);
  // The last part of the path is the version held: -1 when there is none, then the stored 1.
  EXPECT_THAT(requests(), ElementsAre("/routers/one.test/-1", "/routers/one.test/1"));
}

// One bad part rejects the whole document: a failing code, a version given as text, an entry that
// is no object, or an update that is no list. Every round has to send a new request to receive its
// reply, so a rejection is not remembered.
TEST_F(Router, ADomainDocumentThatIsRejectedOrNotStoredIsAskedForAgain) {
  const std::string entry = R"({"domain": "gateway.service", "url": "no"})";
  for (const std::string& body : {
           std::string("<html>"),
           R"({"code": 0, "data": {"v": 1, "update": [)" + entry + "]}}",
           R"({"code": 200, "data": {"v": "1", "update": [)" + entry + "]}}",
           R"({"code": 200, "data": {"v": 1, "update": [)" + entry + ", 7]}}",
           R"({"code": 200, "data": {"v": 1, "update": )" + entry + "}}",
           R"({"code": 200, "data": [)" + entry + "]}",
       }) {
    answer(body);
    EXPECT_EQ(router->getDomainServiceUrl(domain, kGateway, /*allowLoad=*/true), "") << body;
  }
  // With the version table out of reach the document cannot be stored, and then its URL is not
  // handed out either.
  directorySql("alter table DNSVER rename to Hidden");
  EXPECT_EQ(router->getDomainServiceUrl(domain, kGateway, /*allowLoad=*/true), "");
  directorySql("alter table Hidden rename to DNSVER");

  // The code in the body decides, also as text and despite HTTP status 500. Of two entries for one
  // service the later wins, and version 7 is stored with them.
  answer(R"({"code": "200", "data": {"v": 7, "update": [)" + entry +
             R"(, {"domain": "gateway.service", "url": "later"}]}})",
         500);
  EXPECT_EQ(router->getDomainServiceUrl(domain, kGateway, /*allowLoad=*/true), "later");
  EXPECT_EQ(directorySql("select ver from DNSVER"), "7");
}

TEST_F(Router, ConcurrentLookupsShareOneRequestAndBlockNoOtherDomain) {
  service.call("http.fault", R"({"kind": "hold"})");
  std::vector<std::future<std::string>> lookups;
  for (int i = 0; i < 4; ++i) {
    lookups.push_back(std::async(std::launch::async, [&] {
      return router->getDomainServiceUrl(domain, kGateway, /*allowLoad=*/true);
    }));
  }
  // Waiting until the held request has arrived makes sure that the hold was taken by one.test, not
  // by the lookup of two.test below.
  service.call("http.requests.wait");
  // This returns while the first domain is still held, so a load may not keep a lock that other
  // domains need.
  EXPECT_EQ(router->getDomainServiceUrl(service.url("/routers/two.test"), kGateway, true), gateway);
  service.call("http.release");
  for (auto& lookup : lookups) EXPECT_EQ(lookup.get(), gateway);
  EXPECT_THAT(requests(), ElementsAre("/routers/one.test/-1", "/routers/two.test/-1"));
}

TEST_F(Router, NoFailureReadsAsADomainWithoutHosts) {
  // A 404 counts as an answer only if the service says so itself: plain text with status 404 is a
  // failure, and so is code 404 under status 503. A success without a proper list of hosts fails
  // too.
  const std::pair<const char*, int> kReplies[] = {
      {"<html>", 200},
      {"not found", 404},
      {R"({"code": 404})", 503},
      {R"({"code": 500})", 200},
      {R"({"code": 403})", 200},
      {R"({"code": 200})", 200},
      {R"({"code": 0, "data": {}})", 200},
      {R"({"code": 200, "data": []})", 200},
      {R"({"code": 200, "data": {"hosts": "one"}})", 200},
      {R"({"code": 200, "data": {"hosts": [{}]}})", 200},
  };
  std::vector<std::string> hosts;
  for (const auto& [body, status] : kReplies) {
    answer(body, status);
    EXPECT_EQ(router->getHostsOfQuaridFromServer(kAnn, hosts).code, kErrHttp) << body;
  }
  config.setLvrxDnsUrl("http://127.0.0.1:1");
  EXPECT_EQ(router->getHostsOfQuaridFromServer(kAnn, hosts).code, kErrHttp);

  config.setLvrxDnsUrl(service.url(""));
  // The same query now succeeds, so the failures before it were not kept as a result.
  EXPECT_EQ(router->getHostsOfQuaridFromServer(kAnn, hosts).code, kOk);
  EXPECT_THAT(hosts, ElementsAre(domain));
}

// Both a 404 from the service and an empty list count as success without hosts, and are remembered
// by domain: five addresses in three domains cause three requests.
TEST_F(Router, TheServicesWordThatThereAreNoHostsIsKept) {
  service.call("router.hosts", R"({"domain": "mail.test", "hosts": []})");
  answer(R"({"code": 404})", 404);
  std::vector<std::string> hosts;
  for (const char* address :
       {"a@gone.test", "a@mail.test", "a@x/../y?z", "b@gone.test", "b@mail.test"}) {
    EXPECT_EQ(router->getHostsOfQuaridFromServer(address, hosts).code, kOk) << address;
  }
  EXPECT_THAT(hosts, IsEmpty());
  // The domain is percent-encoded as one path segment, so its slashes and question mark cannot
  // turn the request into a different one.
  EXPECT_THAT(requests(), ElementsAre("/domains/gone.test/hosts", "/domains/mail.test/hosts",
                                      "/domains/x%2F..%2Fy%3Fz/hosts"));
}

// A command's budget limits its own requests alone: a router load that it starts, and that a
// sync waits on too, is judged by the load's own time-out.
TEST_F(Router, ACommandsBudgetDoesNotCutALoadThatOthersWaitOn) {
  constexpr auto kBudget = std::chrono::milliseconds(300);
  service.call("http.fault", R"({"kind": "hold"})");
  auto command = std::async(std::launch::async, [&] {
    const krel::RequestDeadline deadline(kBudget);
    return router->loadDomain(domain);
  });
  // The command's request must have arrived before the second caller starts, so that the load was
  // begun under the budget.
  service.call("http.requests.wait");
  auto sync = std::async(std::launch::async, [&] { return router->loadDomain(domain); });
  // After 1200 ms, four times the budget, the command is still waiting, so the deadline did not
  // end the load.
  EXPECT_EQ(command.wait_for(4 * kBudget), std::future_status::timeout);
  service.call("http.release");
  EXPECT_TRUE(command.get().isSuccess());
  EXPECT_TRUE(sync.get().isSuccess());
  EXPECT_EQ(router->getDomainServiceUrl(domain, kGateway, /*allowLoad=*/false), gateway);
  // Both callers were served by one request.
  EXPECT_THAT(requests(), ElementsAre("/routers/one.test/-1"));
}

}  // namespace
}  // namespace lvrx::test
