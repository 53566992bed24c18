// A request's round trip through the link manager, against the same frame over a bare socket plus
// one signature. Both go to the stand-in's gateway.

#include <array>
#include <stdexcept>

#include "common/ids.h"
#include "common/task/semaphore.h"
#include "connect/sessionmanager.h"
#include "connect/tlinkmanager.h"
#include "connect/tlvrxutils.h"
#include "platform/tcpsocket.h"
#include "support/keystorefolder.h"
#include "support/report.h"
#include "support/standinservice.h"
#include "tlog/log.h"

namespace lvrx::bench {
namespace {

// Each side makes 15 times 100 round trips, and the median round, the eighth when sorted, gives
// its figure.
constexpr int kRounds = 15;
constexpr int kCalls = 100;
constexpr double kLimit = 2;
// Bounds each wait for the network, so that a lost reply ends the run with an error instead of
// hanging it.
constexpr std::chrono::seconds kPatience(10);
constexpr char kSender[] = "ann@example.org";

void require(bool condition, const char* what) {
  if (!condition) throw std::runtime_error(what);
}

// Turns the link's callbacks into something that a caller can wait for. Replies are told apart by
// packet id; the other events are ignored, since login() and sendMessage() already return their
// results.
struct ReplySignal : LvrxCallback {
  void onConnected(const std::string&) override {}
  void onDisconnected(const std::string&) override {}
  void onLoginResp(const std::string&, const std::string&, const TError&) override {}
  void onLogoutResp(const std::string&, const std::string&, const TError&) override {}
  void onServerError(const std::string&, const std::string&, const TError&) override {}

  void onRecvMessage(const QZLVRXHeader& header, std::string_view) override {
    replies.notify(header.packetId, "");
  }

  TSemaphoreTracker replies;
};

// Takes the header by value because every call writes a new packet id into it.
double throughTheLink(QZLVRXHeader header, const std::string& payload) {
  const auto signal = std::make_shared<ReplySignal>();
  TLinkManager& link = TLinkManager::getInstance();
  // Set before the login, so that the callback is in place before the first request can be
  // answered.
  link.setCallback(signal);
  require(link.login(header.targetAddress, kSender, false).isSuccess(), "no login");
  return microsecondsPerCall(kRounds, kCalls, [&] {
    header.packetId = createGuid();
    // The waiter is registered before the message goes out, because the reply may arrive on its
    // way to waitFor().
    signal->replies.setWaiter(header.packetId, true);
    require(link.sendMessage(header, payload, false, true).isSuccess(), "not sent");
    const auto reply =
        signal->replies.waitFor(header.packetId, std::chrono::milliseconds(kPatience).count());
    require(reply.status == TSemaphore::Status::Success, "no reply");
  });
}

// Builds the frame once, outside the timing, and sends the same bytes in each call, packet id
// included. Connecting and getting the key store are not timed either, which leaves one signature,
// one write and one read.
double overABareSocket(QZLVRXHeader header, const std::string& payload) {
  TLvrxPack pack;
  require(genData(header, payload, pack).isSuccess(), "no frame");
  const auto [host, port] = SessionManager::parseAddress(header.targetAddress).value();
  platform::TcpSocket socket;
  socket.connect(host, port, kPatience);

  const auto store = vkm::initVKMSDK(kSender, vkm::kKeyTypeP521);
  std::string signature;
  std::array<char, 4096> reply;
  return microsecondsPerCall(kRounds, kCalls, [&] {
    // Only the cost of signing matters here: the signature does not go into the frame.
    store->vkmSignature(payload, signature);
    require(socket.write(pack.data, kPatience), "not written");
    // The reply must come whole in one read of at most 4,096 bytes, as splitFrame() gets nothing
    // but what that read returned.
    require(splitFrame({reply.data(), socket.read(reply, kPatience).count}).has_value(),
            "no reply");
  });
}

int run() {
  const test::KeyStoreFolder folder;
  tlog::ICLog* log = tlog::setLogPath(folder.path());  // The engine logs every request.
  log->setLevelSwitch(tlog::LogLevel::Info, true, true, false);
  test::StandInService service;
  service.call("gateway.options", R"({"verify": false, "record": false})");
  service.call("gateway.fault", R"({"kind": "answer", "times": -1})");

  // Sender and receiver are the same account, whose public key comes from the folder above. The
  // packet id serves the bare socket; throughTheLink() replaces it.
  QZLVRXHeader header{.packetId = createGuid(),
                      .sender = kSender,
                      .receiver = kSender,
                      .senderPK = folder.publicKeyOf(kSender),
                      .targetAddress = service.endpoint("gateway")};
  header.setCommand(CMD_S_SYNC_SESSIONS);
  const std::string payload = R"({"query": {"quarid": "ann@example.org", "pageSize": 100}})";

  overABareSocket(header, payload);  // Warms the stand-in up.
  // This second pass opens a new connection, but meets a service that has already answered 1,500
  // requests.
  const double floor = overABareSocket(header, payload);
  Report report;
  report.add("link round trip", "us", throughTheLink(header, payload), floor, kLimit);
  // The session ends while the service and the log that it may still use are both running.
  SessionManager::getInstance().removeLongConnectionSession(header.targetAddress);
  log->stop();
  return report.exitCode();
}

}  // namespace
}  // namespace lvrx::bench

int main() { return lvrx::bench::run(); }
