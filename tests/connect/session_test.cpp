#include <sys/resource.h>

#include <filesystem>

#include "linkfixture.h"
#include "platform/file.h"

namespace lvrx::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using LongSession = LinkTest;
using ShortSession = LinkTest;

long entriesIn(const char* folder) {
  return std::distance(std::filesystem::directory_iterator(folder), {});
}

TEST(GatewayAddress, NeedsAUsablePort) {
  for (const char* address : {"", "h", "h:", "h:0", "h:-1", "h:65536", "h:70000", "h:3000000000"}) {
    EXPECT_FALSE(SessionManager::parseAddress(address)) << address;
  }
  const auto parsed = SessionManager::parseAddress("h: 080:2").value();
  EXPECT_EQ(parsed.host, "h");
  EXPECT_EQ(parsed.port, 80);
}

TEST_F(LongSession, ReportsGatewaysThatCannotBeReached) {
  EXPECT_THAT(link_.login("nowhere", kAnn, false),
              IsError(6, "obtainLongConnectionSession fail, targetAddress:nowhere"));
  const std::string closedPort = "127.0.0.1:1";
  EXPECT_THAT(link_.login(closedPort, kAnn, false), IsError(13, "disconnected"));
  EXPECT_THAT(link_.login(closedPort, kAnn, false), IsError(13, "disconnected"));
  EXPECT_TRUE(events_.waitFor("disconnected"));
  sessions_.removeLongConnectionSession(closedPort);
  EXPECT_EQ(events_.count("disconnected"), 1);
  EXPECT_EQ(events_.count("login " + kAnn + " 13"), 1);
}

TEST_F(LongSession, ACutInMidFrameFailsEachPendingRequestOnce) {
  ASSERT_EQ(send("answered").code, 0);
  ASSERT_EQ(events_.awaitReply("answered"), kUnhandled);
  fault("drop", kSomeCommand, "{}", 2);
  fault("cut", kSomeCommand);
  for (const char* packetId : {"a", "b", "c"}) ASSERT_EQ(send(packetId).code, 0);

  ASSERT_TRUE(events_.waitFor("login " + kAnn + " 200", 2));
  ASSERT_EQ(send("next").code, 0);
  EXPECT_EQ(events_.awaitReply("next"), kUnhandled);
  EXPECT_EQ(events_.awaitReply("c"), kLostNotice);
  for (const char* packetId : {"a", "b", "c"}) {
    EXPECT_THAT(events_.repliesTo(packetId), ElementsAre(kLostNotice));
  }
  EXPECT_THAT(events_.repliesTo("answered"), ElementsAre(kUnhandled));
  EXPECT_EQ(events_.count("disconnected"), 1);
}

TEST_F(LongSession, PingsAndHandsUpPushes) {
  useTimings({.receive = 5ms, .pingInterval = 100ms});
  ASSERT_EQ(login().code, 200);
  received(CMD_C_PING, 2);
  service_.call("gateway.push",
                R"({"address": "ann@example.org", "packetId": "push", "payload": "news"})");
  EXPECT_EQ(events_.awaitReply("push"), "news");
  ASSERT_EQ(events_.packets().size(), 1u);
  EXPECT_TRUE(events_.packets()[0].header.is(CMD_SYNC_ONLINE_NOTIFY));
  EXPECT_EQ(events_.packets()[0].header.receiver, kAnn);
}

TEST_F(LongSession, WorksWithHighDescriptors) {
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
  std::vector<platform::File> files;
  for (int i = 0; i < 1100; ++i) {
    ASSERT_TRUE(files.emplace_back("/dev/null", platform::File::Mode::Read).isOpen());
  }
  ASSERT_EQ(send("high").code, 0);
  EXPECT_EQ(events_.awaitReply("high"), kUnhandled);
}

TEST_F(LongSession, GivesUpOnAPeerThatStopsReading) {
  useTimings({.sendStall = 100ms});
  fault("stall", kSomeCommand);
  ASSERT_EQ(send("stalls").code, 0);
  received(kSomeCommand, 1);

  const std::string megabytes(4 << 20, 'x');
  TError result;
  for (int i = 0; i < 50 && result.isSuccess(); ++i) result = send("fills", kAnn, megabytes);
  EXPECT_THAT(result, IsError(3, "send package failed"));
  EXPECT_EQ(events_.awaitReply("stalls"), kLostNotice);

  ASSERT_TRUE(events_.waitFor("login " + kAnn + " 200", 2));
  ASSERT_EQ(send("next").code, 0);
  EXPECT_EQ(events_.awaitReply("next"), kUnhandled);
}

TEST_F(LongSession, BacksOffFromAPeerThatAcceptsAndCloses) {
  service_.call("gateway.options", R"({"hangUp": true})");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(login().isSuccess());
  // Starting the session grants up to three attempts at once; each further one has to wait.
  service_.call("gateway.accepted.wait", R"({"count": 4})");
  EXPECT_GE(std::chrono::steady_clock::now() - start, 1s);

  service_.call("gateway.options", R"({"hangUp": false})");
  link_.reconnectAll();
  EXPECT_TRUE(events_.waitFor("login " + kAnn + " 200"));
}

TEST_F(ShortSession, HandsUpOnlyItsOwnReplyAndCloses) {
  fault("drop", kSomeCommand);
  ASSERT_EQ(sendShort("mine").code, 0);
  received(kSomeCommand, 1);
  EXPECT_THAT(sendShort("mine"),
              IsError(6, "Create session failed, targetAddress: " + otherGateway_));

  const std::string reply = gatewayFrame(kSomeCommand, {.packetId = "mine"}, "reply");
  inject(gatewayFrame(kSomeCommand, {.packetId = "other"}, "not mine") + reply + reply);
  EXPECT_TRUE(waitUntil([&] { return service_.call("gateway.connections").empty(); }));
  EXPECT_EQ(events_.awaitReply("mine"), "reply");
  EXPECT_EQ(events_.packets().size(), 1u);
  EXPECT_EQ(received(CMD_C_LOGIN).size(), 0u);
}

TEST_F(ShortSession, ItsPacketIdIsFreeAsSoonAsTheReplyIsThere) {
  for (size_t replies = 1; replies <= 20; ++replies) {
    ASSERT_EQ(sendShort("again").code, 0) << replies;
    ASSERT_TRUE(waitUntil([&] { return events_.packets().size() == replies; }));
  }
}

TEST_F(ShortSession, FailsWithoutNetworkAndYieldsToALongSession) {
  fault("cut", kSomeCommand);
  ASSERT_EQ(sendShort("cut").code, 0);
  EXPECT_EQ(events_.awaitReply("cut"), kLostNotice);
  EXPECT_EQ(events_.count("disconnected"), 0);

  link_.netChanged(NetworkType::None);
  EXPECT_THAT(sendShort("offline"), IsError(3, "Create short session failed, No network."));

  ASSERT_EQ(link_.login(otherGateway_, kAnn, false).code, 200);
  ASSERT_EQ(sendShort("long").code, 0);
  EXPECT_TRUE(received(kSomeCommand, 2)[1]["loggedIn"].asBool());
}

TEST_F(ShortSession, FailedSendsGiveTheirPlacesBack) {
  for (size_t i = 0; i < 2 * SessionManager::kMaxShortSessions + 2; ++i) {
    QZLVRXHeader header = request("failing " + std::to_string(i));
    const bool isUnreachable = i % 2 == 0;
    if (isUnreachable) {
      header.targetAddress = "127.0.0.1:1";
    } else {
      header.encryptType = kEncryptForReceiver;  // For which it has no key.
    }
    ASSERT_EQ(link_.sendMessage(header, "{}", true, false).code, isUnreachable ? 13 : 3);
  }
}

TEST_F(ShortSession, AtMost32ExistAtOnce) {
  useTimings({.shortReply = 1h, .shortRoom = 1ms});
  fault("hold", kSomeCommand, "{}", 32);
  for (int i = 0; i < 32; ++i) {
    // The sessions of other tests in this process may still be on their way out.
    ASSERT_TRUE(waitUntil([&] { return sendShort("held " + std::to_string(i)).isSuccess(); }));
  }
  EXPECT_EQ(sendShort("one more").code, 6);
  received(kSomeCommand, 32);
  service_.call("gateway.release");
  EXPECT_TRUE(waitUntil([&] { return sendShort("one more").isSuccess(); }));
}

TEST_F(ShortSession, UnansweredOnesExpireAndLeaveNothingBehind) {
  const auto noneIsOpen = [&] { return service_.call("gateway.connections").empty(); };
  ASSERT_EQ(sendShort("starts the worker that removes sessions").code, 0);
  received(kSomeCommand, 1);
  ASSERT_TRUE(waitUntil(noneIsOpen));
  const long threads = entriesIn("/proc/self/task");
  const long descriptors = entriesIn("/proc/self/fd");

  useTimings({.receive = 20ms, .shortReply = 1s});
  fault("drop", kSomeCommand, "{}", 40);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(sendShort(std::to_string(i)).code, 0) << i;
  EXPECT_TRUE(waitUntil([&] {
    return entriesIn("/proc/self/task") <= threads && entriesIn("/proc/self/fd") <= descriptors;
  }));

  received(kSomeCommand, 101);
  useTimings({});
  ASSERT_EQ(sendShort("later").code, 0);
  EXPECT_EQ(events_.awaitReply("later"), kUnhandled);
}

}  // namespace
}  // namespace lvrx::test
