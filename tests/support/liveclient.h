#pragma once

#include <gmock/gmock.h>

#include <string>

#include "chat/api/iclient.h"
#include "chat/model/clientconfig.h"
#include "chat/router/tdnsmanager.h"
#include "common/json.h"
#include "support/keystorefolder.h"
#include "support/standinservice.h"
#include "tlog/log.h"

namespace lvrx::test {

// Text that does not parse is a non-fatal failure that shows the text; the test goes on with the
// value as parsing left it.
inline Json::Value json(const std::string& text) {
  Json::Value value;
  EXPECT_TRUE(parseJson(text, value).isSuccess()) << text;
  return value;
}

// The real client against the stand-in service. There is one client in a process, so tests that run
// in the same process share both, and each uses addresses of its own.
class LiveClientTest : public ::testing::Test {
 protected:
  ~LiveClientTest() override {
    for (const char* name : {"http.fault.clear", "http.requests.clear", "gateway.fault.clear",
                             "gateway.frames.clear"}) {
      service.call(name);
    }
  }

  // The next request whose path fits `path` gets `body`.
  void answerHttp(const std::string& path, const std::string& body) {
    Json::Value fault = json(R"({"kind": "answer"})");
    fault["match"]["path"] = path;
    fault["body"] = body;
    service.call("http.fault", fault);
  }

  // The next such command, of `sender` if one is given, gets `payload`.
  void answerGateway(LvrxCommand command, const std::string& payload,
                     const std::string& sender = {}) {
    Json::Value fault = json(R"({"kind": "answer"})");
    // This replaces the whole `match` object, so the sender has to be added after it.
    fault["match"] = filterOf(command);
    if (!sender.empty()) fault["match"]["sender"] = sender;
    fault["payload"] = payload;
    service.call("gateway.fault", fault);
  }

  Json::Value httpRequests(const std::string& path) {
    Json::Value filter;
    filter["path"] = path;
    return service.call("http.requests", filter);
  }

  Json::Value frames(LvrxCommand command) {
    return service.call("gateway.frames", filterOf(command));
  }

  // This initialiser is what starts the service and the client on first use.
  StandInService& service = sharedService();
  IClient& client = IClient::getInstance();

 private:
  static Json::Value filterOf(LvrxCommand command) {
    Json::Value filter;
    filter["space"] = command.space;
    filter["command"] = command.command;
    return filter;
  }

  static StandInService& sharedService() {
    // Statics are destroyed in reverse order, so the service ends before the folder is deleted.
    static KeyStoreFolder folder;
    static StandInService service;
    // The result is kept: a failed start is not tried again, and the expectation below then fails
    // for each later test too.
    static const bool started = start(folder, service.endpoint("http"));
    EXPECT_TRUE(started);
    return service;
  }

  static bool start(const TempDir& folder, const std::string& routerUrl) {
    using enum tlog::LogLevel;
    for (const auto level : {Info, Warning, Error}) {
      tlog::getLogger()->setLevelSwitch(level, true, true, /*console=*/false);
    }
    // The settings go in before `init`, and the DNS data is asked for only once `init` has
    // succeeded.
    IClient& client = IClient::getInstance();
    ClientConfig& config = client.getClientConfig();
    config.setEncryptMethod(vkm::kKeyTypeP521);
    config.setDnsUrl(routerUrl);
    config.setLvrxDnsUrl(routerUrl);
    client.setNetworkType(NetworkType::Cable);
    if (!client.init(folder.path(), folder.file("downloads"), folder.file("log"))) return false;
    client.loadDns();
    client.getDnsManager().waitForLoad(std::chrono::minutes(1));
    return true;
  }
};

}  // namespace lvrx::test
