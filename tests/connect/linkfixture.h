#pragma once

#include <gmock/gmock.h>

#include <mutex>
#include <string>
#include <vector>

#include "connect/sessionmanager.h"
#include "connect/tlinkmanager.h"
#include "support/keystorefolder.h"
#include "support/standinservice.h"
#include "support/wait.h"

namespace lvrx::test {

inline const std::string kAnn = "ann@example.org";
inline const std::string kBob = "bob@example.org";

MATCHER_P2(IsError, code, desc, "") { return arg.code == code && arg.desc == desc; }

// Keeps what the link manager reports.
class LinkRecorder : public LvrxCallback {
 public:
  struct Packet {
    QZLVRXHeader header;
    std::string payload;
  };
  using Forward = std::function<void(const Packet&)>;

  // How often an event came: "connected", "disconnected", "login ADDRESS CODE" or the same for
  // "logout".
  int count(const std::string& event) const;
  [[nodiscard]] bool waitFor(const std::string& event, int times = 1) const;

  std::vector<Packet> packets() const;
  std::vector<std::string> repliesTo(const std::string& packetId) const;

  // Waits for the first reply; "" when none comes.
  std::string awaitReply(const std::string& packetId) const;

  void forwardPacketsTo(Forward forward);
  void clear();

 private:
  void add(std::string event);
  void onConnected(const std::string&) override { add("connected"); }
  void onDisconnected(const std::string&) override { add("disconnected"); }
  void onLoginResp(const std::string& quarid, const std::string&, const TError& result) override;
  void onLogoutResp(const std::string& quarid, const std::string&, const TError& result) override;
  void onServerError(const std::string&, const std::string&, const TError&) override;
  void onRecvMessage(const QZLVRXHeader& header, std::string_view payload) override;

  mutable std::mutex mutex_;
  std::vector<std::string> events_;
  std::vector<Packet> packets_;
  Forward forward_;
};

// The real link manager with fresh key stores, in front of the stand-in's two gateways.
class LinkTest : public testing::Test {
 protected:
  // The stand-in has no handler for this command, and answers it with kUnhandled.
  static constexpr LvrxCommand kSomeCommand{99, 1};
  static constexpr char kUnhandled[] = R"({"code":404,"message":"unknown command"})";
  static constexpr char kLostNotice[] = R"({"code":456,"message":"","data":"{}"})";

  LinkTest();
  ~LinkTest() override;

  // For the sessions that are made from now on.
  void useTimings(const SessionTimings& timings) { sessions_.setTimings(timings); }

  QZLVRXHeader request(const std::string& packetId, const std::string& sender = kAnn) const;

  // Over the long session of the first gateway, and over a short one to the second.
  TError send(const std::string& packetId, const std::string& sender = kAnn,
              const std::string& payload = "{}");
  TError sendShort(const std::string& packetId);

  TError login(const std::string& quarid = kAnn) { return link_.login(gateway_, quarid, false); }

  // A fault for the next `times` requests of a command; `details` is a JSON object.
  void fault(const std::string& kind, LvrxCommand command, const std::string& details = "{}",
             int times = 1);

  // The requests of a command that the gateways have received, once there are `count`.
  Json::Value received(LvrxCommand command, int count = 0);

  // Makes the gateway write raw bytes to its connections.
  void inject(const std::string& bytes);

  KeyStoreFolder stores_;
  StandInService service_;
  const std::string gateway_ = service_.endpoint("gateway");
  const std::string otherGateway_ = service_.endpoint("gateway2");
  SessionManager& sessions_ = SessionManager::getInstance();
  TLinkManager& link_ = TLinkManager::getInstance();
  LinkRecorder& events_;
};

// A frame with these header fields, as a gateway would send it.
std::string gatewayFrame(LvrxCommand command, const QZLVRXHeader& header, std::string_view payload,
                         const std::string& signature = "");

// A prefix that claims these lengths.
std::string framePrefix(uint32_t length, uint16_t headerLength);

}  // namespace lvrx::test
