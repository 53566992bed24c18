#include "business/upload/tasks/httptokenmanager.h"

#include "common/clock.h"
#include "common/ids.h"
#include "tasksfixture.h"

namespace krel::test {
namespace {

class StorageTokens : public HttpTasks {
 protected:
  Outcome getToken() {
    const std::string id = lvrx::createGuid();
    tokens_.getToken([=, this](const lvrx::TError& error, Text stoken, Text domain) {
      outcomes_.end(id, {error, stoken, domain});
    });
    return outcomes_.await(id);
  }

  HttpTokenManagerImpl tokens_;
};

TEST_F(StorageTokens, AValidTokenIsAskedForOnce) {
  const Outcome first = getToken();
  EXPECT_EQ(first.extra, service().url("/storage"));
  EXPECT_EQ(getToken().result, first.result);
  const Json::Value requests = service().call("http.requests");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(lvrx::writeCompactJson(requests[0]["json"]), R"({"appType":0,"isWriteAble":1})");
}

TEST_F(StorageTokens, AnUnusableReplyGivesItsReason) {
  const std::string soon = std::to_string(lvrx::nowMillis() + 30'000);
  const std::tuple<std::string, int, std::string> kCases[] = {
      {"{", 4, "Line 1"},
      {"[]", 3, "no token"},
      {R"({"stoken": {}})", 3, "no token"},
      {R"({"stoken": "t", "endDateTime": "never"})", 3, "token end time:0"},
      {R"({"stoken": "t", "endDateTime": )" + soon + "}", 3, "token end time:" + soon},
      {R"({"stoken": "t", "startDateTime": 9000000000000})", 3, "token start time:9000000000000"},
  };
  for (const auto& [reply, code, reason] : kCases) {
    answer("/groupchat/user/obtainUserStoken", reply);
    const Outcome outcome = getToken();
    EXPECT_EQ(outcome.error.code, code) << reply;
    EXPECT_THAT(outcome.error.desc, ::testing::HasSubstr(reason));
    EXPECT_EQ(outcome.result, "");
  }
  unsetenv(lvrx::settings::kTokenDomain.variable);
  EXPECT_EQ(getToken().error.desc, "can't get valid ip address");
}

}  // namespace
}  // namespace krel::test
