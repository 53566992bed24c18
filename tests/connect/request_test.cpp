// Commands and the request channel, over the real link.

#include "common/encoding.h"
#include "common/json.h"
#include "common/task/semaphore.h"
#include "connect/lvrxmessagecmd.h"
#include "connect/tlvrxchannel.h"
#include "linkfixture.h"

namespace lvrx::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::IsEmpty;

// Plays the client. The test decides when posted tasks and registered handlers run.
struct FakeHost : IRequestHost {
  std::string getQuaridServiceUrl(const std::string& address, const std::string&, bool) override {
    return gateways[address];
  }
  std::string getCachedQuaridServiceUrl(const std::string& address, const std::string&) override {
    return isCached ? gateways[address] : "";
  }
  std::string getRequestWaitKey(QZLVRXHeader& header) override { return header.packetId; }
  void trackRequest(const std::string& key, bool on) override { tracker.setWaiter(key, on); }
  TError waitForResponse(const std::string& key, std::string& reply,
                         std::chrono::milliseconds timeout) override {
    const auto result = tracker.waitFor(key, static_cast<int>(timeout.count()));
    reply = result.resp;
    return result.status == TSemaphore::Status::Success ? TError() : TError(kErrTimeout, "late");
  }
  TError addResponseCallback(const std::string&, std::chrono::milliseconds,
                             ReplyHandler added) override {
    handler = std::move(added);
    return {};
  }
  std::chrono::milliseconds getDefaultTimeout() const override { return 60s; }
  void postTask(std::function<void()> task) override { tasks.push_back(std::move(task)); }
  void postCallbackTask(std::function<void()> task) override { postTask(std::move(task)); }

  void runTasks() {
    while (!tasks.empty()) {
      for (const auto& task : std::exchange(tasks, {})) task();
    }
  }

  std::map<std::string, std::string> gateways;
  bool isCached = true;
  TSemaphoreTracker tracker;
  ReplyHandler handler;
  std::vector<std::function<void()>> tasks;
};

class Request : public LinkTest {
 protected:
  Request() {
    host_.gateways = {{kAnn, gateway_}, {kBob, gateway_}};
    events_.forwardPacketsTo([this](const LinkRecorder::Packet& packet) {
      host_.tracker.notify(packet.header.packetId, packet.payload);
    });
  }
  ~Request() override { events_.forwardPacketsTo(nullptr); }

  // A command from Ann to Bob whose callback notes each outcome's code and answers 7.
  TError execute(const std::string& packetId, bool isAsync,
                 std::chrono::milliseconds timeout = 60s) {
    const auto command = LVRXMessageCmdManager::getInstance().createCmd(host_);
    command->setRequest({request(packetId), "{}", kBob, timeout});
    command->setAsync(isAsync);
    command->setCallback([this](const TError& result, const Json::Value&) {
      outcomes_.push_back(result.code);
      return TError(7, "");
    });
    return command->execute();
  }

  FakeHost host_;
  std::vector<int> outcomes_;
  TLvrxChannelImpl channel_{host_};
};

TEST_F(Request, CommandsAreNamedAfterTheirParents) {
  LVRXMessageCmdManager manager;
  manager.createCmd(host_);
  const auto parent = manager.createCmd(host_);
  manager.createCmd(host_, parent.get());
  const auto child = manager.createCmd(host_, parent.get());
  EXPECT_EQ(manager.createCmd(host_, child.get())->getName(), "2-2-1");
  EXPECT_THAT(child->execute(), IsError(6, "lvrx cmd not inited"));
}

TEST_F(Request, OnlyAReplyReachesASynchronousCallback) {
  EXPECT_EQ(execute("same gateway", false).code, 7);
  fault("garble", kSomeCommand);
  host_.gateways[kBob] = otherGateway_;
  EXPECT_EQ(execute("other gateway", false).code, 7);
  EXPECT_FALSE(received(kSomeCommand)[0]["short"].asBool());
  EXPECT_TRUE(received(kSomeCommand)[1]["short"].asBool());

  fault("drop", kSomeCommand);
  EXPECT_EQ(execute("unanswered", false, 1ms).code, 5);
  host_.gateways[kBob] = "no port";
  EXPECT_EQ(execute("unsent", false).code, 6);
  host_.gateways[kAnn] = "";
  EXPECT_THAT(execute("no sender", false), IsError(14, "failed to get sender address"));
  host_.gateways[kBob] = "";
  EXPECT_THAT(execute("no receiver", false), IsError(14, "failed to get receiver address"));
  EXPECT_THAT(outcomes_, ElementsAre(404, 4));
  EXPECT_EQ(host_.tracker.size(), 0u);
}

TEST_F(Request, AnAsynchronousCommandCompletesOnce) {
  host_.isCached = false;
  EXPECT_THAT(execute("looked up", true), IsError(399, "cmd is in progress."));
  host_.runTasks();
  EXPECT_EQ(events_.awaitReply("looked up"), kUnhandled);
  EXPECT_THAT(outcomes_, IsEmpty());
  host_.handler({404, ""}, {});

  host_.gateways[kBob] = "";
  EXPECT_EQ(execute("unknown", true).code, 399);
  host_.runTasks();

  host_.isCached = true;
  host_.gateways[kBob] = "no port";
  EXPECT_EQ(execute("unsent", true).code, 6);
  host_.handler({kErrTimeout, ""}, {});
  EXPECT_THAT(outcomes_, ElementsAre(404, 14, 6));
}

TEST_F(Request, TheChannelReturnsPlainAndEncryptedReplies) {
  std::string reply;
  const auto ask = [&](const std::string& packetId) {
    QZLVRXHeader header = request(packetId);
    header.targetAddress.clear();
    return channel_.sendLvrxReq(header, "{}", reply);
  };
  EXPECT_EQ(ask("plain").code, 0);
  EXPECT_EQ(reply, kUnhandled);

  std::string sealed;
  vkm::vkmEncryptData(vkm::kKeyTypeP521, stores_.publicKeyOf(kAnn), "not json", sealed);
  fault("answer", kSomeCommand, R"({"payload": ")" + sealed + "\"}");
  EXPECT_EQ(ask("encrypted").code, 4);
  EXPECT_EQ(reply, "not json");

  host_.gateways.clear();
  EXPECT_THAT(ask("lost"), IsError(6, "Create session failed, targetAddress: "));
  EXPECT_EQ(host_.tracker.size(), 0u);
}

TEST_F(Request, TheChannelUnwrapsItsPacketsForListeners) {
  struct Listener : ILvrxChannelListener {
    void messageRecv(const QZLVRXHeader& header, const std::string& payload) override {
      heard.push_back(header.packetId + " " + writeCompactJson(parseJsonOrNull(payload)));
    }
    std::vector<std::string> heard;
  };
  const auto listener = std::make_shared<Listener>();
  channel_.addListener(listener);
  channel_.addListener(listener);
  channel_.addListener(nullptr);

  const std::string payload = R"({"n": 1, "packet": ")" +
                              base64UrlEncode(gatewayFrame({1, 1}, {.packetId = "in"}, "hi")) +
                              "\"}";
  channel_.messageRecv({.commandSpace = 11, .packetId = "space"}, payload);
  channel_.messageRecv({.commandSpace = 3, .packetId = "marker", .extraData = "xD000"}, payload);
  channel_.messageRecv({.commandSpace = 3, .packetId = "foreign"}, payload);
  for (const char* hostile : {"[1]", "text", R"({"packet": {}})", R"({"packet": "AAAA"})"}) {
    channel_.messageRecv({.commandSpace = 11}, hostile);
  }
  host_.runTasks();
  channel_.removeListener(listener);
  channel_.messageRecv({.commandSpace = 11}, payload);
  host_.runTasks();
  EXPECT_THAT(listener->heard,
              ElementsAre(R"(space {"n":1,"packet":"hi"})", R"(marker {"n":1,"packet":"hi"})"));
}

}  // namespace
}  // namespace lvrx::test
