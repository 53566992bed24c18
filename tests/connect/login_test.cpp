#include <filesystem>
#include <future>

#include "linkfixture.h"

namespace lvrx::test {
namespace {

using namespace std::chrono_literals;
using Login = LinkTest;

TEST_F(Login, LogsInOnceAndOutAgain) {
  EXPECT_THAT(link_.logout(gateway_, kAnn, false), IsError(3, "session not find."));
  EXPECT_THAT(link_.logout(gateway_, kAnn, true), IsError(0, "session not find."));

  EXPECT_THAT(login(), IsError(200, "login success"));
  EXPECT_THAT(login(), IsError(200, "login"));
  EXPECT_EQ(events_.count("login " + kAnn + " 200"), 1);
  EXPECT_EQ(received(CMD_C_LOGIN).size(), 1u);
  EXPECT_TRUE(link_.isLoggedIn(gateway_, kAnn));

  EXPECT_THAT(link_.logout(gateway_, kAnn, false), IsError(0, "logout success"));
  EXPECT_THAT(link_.logout(gateway_, kAnn, false), IsError(3, kAnn + " not login."));
  EXPECT_EQ(events_.count("logout " + kAnn + " 0"), 1);
  EXPECT_TRUE(link_.isConnected(gateway_));
}

TEST_F(Login, OnlyCode200IsASuccess) {
  const std::pair<const char*, int> replies[] = {
      {R"({"code": 500})", 500},
      {R"({"code": 201})", -1},
      {R"({"code": 399})", -1},
      {R"({"payload": ""})", -1},
      {R"({"payload": "not protobuf"})", -1},
      {R"({"header": {"signature": "forged", "sender": "ann@example.org"}})", -1},
      {R"({"header": {"encryptType": 4}})", -1},
      {R"({"code": 503, "header": {"command": 600}})", 503},
  };
  ASSERT_EQ(login().code, 200);
  for (const auto& [reply, code] : replies) {
    SCOPED_TRACE(reply);
    fault("answer", CMD_C_LOGIN, reply);
    EXPECT_THAT(login(kBob), IsError(code, "login response unknown"));
    EXPECT_FALSE(link_.isLoggedIn(gateway_, kBob));

    fault("answer", CMD_C_LOGOUT, reply);
    EXPECT_THAT(link_.logout(gateway_, kAnn, false), IsError(code, "logout response unknown"));
    EXPECT_TRUE(link_.isLoggedIn(gateway_, kAnn));
  }
}

TEST_F(Login, ARefusalHoldsUntilForced) {
  fault("answer", CMD_C_LOGIN, R"({"code": 406})");
  EXPECT_EQ(login().code, 406);
  EXPECT_THAT(login(), IsError(406, kAnn));
  EXPECT_THAT(send("refused"), IsError(4, "forbidden"));
  EXPECT_EQ(events_.count("login " + kAnn + " 406"), 1);
  EXPECT_THAT(link_.login(gateway_, kAnn, true), IsError(200, "login success"));
}

TEST_F(Login, ABusinessRefusalBarsOnlyTheAddressItNames) {
  const auto refuse = [&](const std::string& named) {
    fault("answer", kSomeCommand, R"({"code": 403, "message": "barred: )" + named + "\"}");
    EXPECT_EQ(send(named).code, 0);
    EXPECT_NE(events_.awaitReply(named), "");
  };
  for (const std::string& other : {"jo" + kAnn, "jo." + kAnn, kAnn + "an", kAnn + ".uk"}) {
    refuse(other);
  }
  refuse(kAnn + ".");
  EXPECT_THAT(send("barred"), IsError(3, "forbidden"));
}

TEST_F(Login, UnansweredExchangesTimeOut) {
  useTimings({.loginReply = 1ms});
  fault("drop", CMD_C_LOGIN, "{}", -1);
  EXPECT_THAT(login(), IsError(5, "login failed, reason timeout"));
  sessions_.removeLongConnectionSession(gateway_);

  useTimings({.logoutReply = 1ms});
  service_.call("gateway.fault.clear");
  fault("drop", CMD_C_LOGOUT, "{}", -1);
  ASSERT_EQ(login().code, 200);
  EXPECT_THAT(link_.logout(gateway_, kAnn, false), IsError(5, "logout failed, reason timeout"));
  EXPECT_EQ(link_.logout(gateway_, kAnn, true).code, 0);
  EXPECT_FALSE(link_.isLoggedIn(gateway_, kAnn));
}

TEST_F(Login, ACutFailsTheExchange) {
  fault("cut", CMD_C_LOGIN);
  EXPECT_THAT(login(), IsError(456, "login response unknown"));
  ASSERT_TRUE(events_.waitFor("login " + kAnn + " 200"));

  // A logout that is reported as done makes the client delete the key store.
  fault("cut", CMD_C_LOGOUT);
  EXPECT_THAT(link_.logout(gateway_, kAnn, false), IsError(456, "logout response unknown"));
  EXPECT_EQ(events_.count("logout " + kAnn + " 456"), 1);
  EXPECT_TRUE(events_.waitFor("login " + kAnn + " 200", 2));
  EXPECT_TRUE(std::filesystem::exists(stores_.storePath(kAnn)));
}

TEST_F(Login, ALoggedOutAddressStaysOutAfterAReconnect) {
  ASSERT_EQ(login(kAnn).code, 200);
  ASSERT_EQ(login(kBob).code, 200);
  ASSERT_EQ(link_.logout(gateway_, kAnn, false).code, 0);
  vkm::releaseVKMSDK(kAnn);
  EXPECT_FALSE(link_.isLoggedIn(gateway_, kAnn));
  EXPECT_EQ(link_.logout(gateway_, kAnn, false).code, 3);

  service_.call("gateway.close");
  ASSERT_TRUE(events_.waitFor("login " + kBob + " 200", 2));  // Ann's turn would have come first.
  EXPECT_EQ(received(CMD_C_LOGIN).size(), 3u);
  EXPECT_FALSE(std::filesystem::exists(stores_.storePath(kAnn)));
}

TEST_F(Login, ConcurrentSendersShareOneLoginAndWaitForIt) {
  for (const int round : {1, 2}) {
    fault("hold", CMD_C_LOGIN);
    if (round == 2) {
      service_.call("gateway.close");
      received(CMD_C_LOGIN, round);
    }
    std::vector<std::future<TError>> sends;
    for (int i = 0; i < 8; ++i) {
      sends.push_back(std::async(std::launch::async, [this] { return send("packet"); }));
    }
    received(CMD_C_LOGIN, round);
    EXPECT_EQ(received(kSomeCommand).size(), 8u * (round - 1));
    service_.call("gateway.release");
    for (auto& result : sends) EXPECT_EQ(result.get().code, 0);
    for (const auto& seen : received(kSomeCommand, 8 * round))
      EXPECT_TRUE(seen["loggedIn"].asBool());
    EXPECT_EQ(received(CMD_C_LOGIN).size(), static_cast<unsigned>(round));
  }
}

}  // namespace
}  // namespace lvrx::test
