#include "linkfixture.h"

#include <algorithm>

#include "common/encoding.h"
#include "common/json.h"
#include "connect/frame.h"
#include "connect/lvrxheader.pb.h"

namespace lvrx::test {
namespace {

// The link manager takes its callback once for the life of the process.
LinkRecorder& installedRecorder() {
  static const auto recorder = [] {
    auto created = std::make_shared<LinkRecorder>();
    TLinkManager::getInstance().setCallback(created);
    TLinkManager::getInstance().setDeviceInfo({"device-1", "pc", "1.2", "os 3", "linux", "en"});
    return created;
  }();
  return *recorder;
}

Json::Value filterOf(LvrxCommand command) {
  Json::Value filter;
  filter["space"] = command.space;
  filter["command"] = command.command;
  return filter;
}

}  // namespace

int LinkRecorder::count(const std::string& event) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::ranges::count(events_, event));
}

bool LinkRecorder::waitFor(const std::string& event, int times) const {
  return waitUntil([&] { return count(event) >= times; });
}

std::vector<LinkRecorder::Packet> LinkRecorder::packets() const {
  std::lock_guard lock(mutex_);
  return packets_;
}

std::vector<std::string> LinkRecorder::repliesTo(const std::string& packetId) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> replies;
  for (const auto& [header, payload] : packets_) {
    if (header.packetId == packetId) replies.push_back(payload);
  }
  return replies;
}

std::string LinkRecorder::awaitReply(const std::string& packetId) const {
  return waitUntil([&] { return !repliesTo(packetId).empty(); }) ? repliesTo(packetId)[0] : "";
}

void LinkRecorder::forwardPacketsTo(Forward forward) {
  std::lock_guard lock(mutex_);
  forward_ = std::move(forward);
}

void LinkRecorder::clear() {
  std::lock_guard lock(mutex_);
  events_.clear();
  packets_.clear();
}

void LinkRecorder::add(std::string event) {
  std::lock_guard lock(mutex_);
  events_.push_back(std::move(event));
}

void LinkRecorder::onLoginResp(const std::string& quarid, const std::string&,
                               const TError& result) {
  add("login " + quarid + " " + std::to_string(result.code));
}

void LinkRecorder::onLogoutResp(const std::string& quarid, const std::string&,
                                const TError& result) {
  add("logout " + quarid + " " + std::to_string(result.code));
}

void LinkRecorder::onServerError(const std::string&, const std::string&, const TError&) {
  ADD_FAILURE() << "a server error only ends the wait of its request";
}

void LinkRecorder::onRecvMessage(const QZLVRXHeader& header, std::string_view payload) {
  std::lock_guard lock(mutex_);
  packets_.push_back({header, std::string(payload)});
  if (forward_) forward_(packets_.back());
}

LinkTest::LinkTest() : events_(installedRecorder()) {
  events_.clear();
  useTimings({});
  link_.netChanged(NetworkType::Cable);
}

LinkTest::~LinkTest() {
  sessions_.removeLongConnectionSession(gateway_);
  sessions_.removeLongConnectionSession(otherGateway_);
}

QZLVRXHeader LinkTest::request(const std::string& packetId, const std::string& sender) const {
  QZLVRXHeader header{.packetId = packetId,
                      .sender = sender,
                      .receiver = kBob,
                      .senderPK = stores_.publicKeyOf(sender),
                      .targetAddress = gateway_};
  header.setCommand(kSomeCommand);
  return header;
}

TError LinkTest::send(const std::string& packetId, const std::string& sender,
                      const std::string& payload) {
  QZLVRXHeader header = request(packetId, sender);
  return link_.sendMessage(header, payload, false, true);
}

TError LinkTest::sendShort(const std::string& packetId) {
  QZLVRXHeader header = request(packetId);
  header.targetAddress = otherGateway_;
  return link_.sendMessage(header, "{}", true, false);
}

void LinkTest::fault(const std::string& kind, LvrxCommand command, const std::string& details,
                     int times) {
  Json::Value args = parseJsonOrNull(details);
  args["kind"] = kind;
  args["match"] = filterOf(command);
  args["times"] = times;
  service_.call("gateway.fault", args);
}

Json::Value LinkTest::received(LvrxCommand command, int count) {
  Json::Value args = filterOf(command);
  args["count"] = count;
  return service_.call("gateway.frames.wait", args);
}

void LinkTest::inject(const std::string& bytes) {
  Json::Value args;
  args["bytes"] = base64Encode(bytes);
  EXPECT_EQ(service_.call("gateway.write", args).asInt(), 1);
}

std::string gatewayFrame(LvrxCommand command, const QZLVRXHeader& header, std::string_view payload,
                         const std::string& signature) {
  com::quelby::quarid::gateway::LVRXHeader message;
  message.set_packetid(header.packetId);
  message.set_sender(header.sender);
  message.set_receiver(header.receiver);
  message.set_encrypttype(header.encryptType);
  message.set_signature(signature);
  return joinFrame(command, message.SerializeAsString(), payload).value();
}

std::string framePrefix(uint32_t length, uint16_t headerLength) {
  const auto byte = [](uint32_t number, int index) {
    return static_cast<char>(number >> 8 * index);
  };
  return {byte(length, 3),
          byte(length, 2),
          byte(length, 1),
          byte(length, 0),
          0,
          1,
          0,
          1,
          0,
          2,
          byte(headerLength, 1),
          byte(headerLength, 0)};
}

}  // namespace lvrx::test
