/*
 * Runs the SDK inside the fuzzing process and feeds it events and commands. The constructor sets
 * up the account and its folders once and takes the engine offline; beginRound() then has to
 * precede the events of each input, as it raises the round number and stores that round's groups.
 * push() and execute() both put this number into their text, so events and commands of a round
 * name the same addresses. push() also builds the encrypted and framed parts before it hands the
 * packet to the client.
 */
#include "fuzz/engine/offlineengine.h"

#include <cstdlib>

#include "adapterbiz/engine.h"
#include "chat/db/tdbimpl.h"
#include "chat/model/quarid.h"
#include "chat/model/tgroup.h"
#include "common/encoding.h"
#include "common/json.h"
#include "connect/frame.h"
#include "connect/lvrxheader.pb.h"
#include "connect/packetsecurity.h"
#include "fuzz/support/target.h"
#include "http/curleasy.h"
#include "support/tempdir.h"
#include "tlog/log.h"
#include "vkm/vkmsdk.h"

namespace lvrx::fuzz {
namespace {

constexpr char kMe[] = "me@example.com";
constexpr char kGroupKey[] = "0123456789abcdef";
constexpr std::string_view kRoundMark = "$n";

constexpr std::pair<const char*, ChatType> kGroups[] = {
    {"g.old$n@example.com", ChatType::Group},
    {"g.new$n@example.com", ChatType::NGroup},
    {"d.team$n@example.com", ChatType::DGroup},
};

std::string configuration(const test::TempDir& folder) {
  Json::Value config;
  for (const char* name : {"sdkDir", "tempDownloadDir", "logDir"}) {
    config["dir"][name] = folder.file(name);
  }
  config["key"]["login"] = "login-key-of-the-fuzzer";
  return writeCompactJson(config);
}

// Only the presence of LVRX_FUZZ_LOG counts, so an empty value turns the console on too. Neither
// setting lets these levels write to files.
void chooseLogOutput() {
  const bool console = std::getenv("LVRX_FUZZ_LOG") != nullptr;
  using enum tlog::LogLevel;
  for (const auto level : {Info, Warning, Error, Fatal}) {
    tlog::getLogger()->setLevelSwitch(level, /*ownFile=*/false, /*mainFile=*/false, console);
  }
}

std::string textOf(const Json::Value& value) {
  return value.isString() ? value.asString() : writeCompactJson(value);
}

// If the frame can't be joined, an empty string is encoded instead, and the event is still
// delivered.
std::string frameAround(const std::string& payload, const std::string& sender) {
  com::quelby::quarid::gateway::LVRXHeader header;
  header.set_sender(sender);
  header.set_receiver(kMe);
  return base64UrlEncode(
      joinFrame(CMD_S_SEND_MESSAGE, header.SerializeAsString(), payload).value_or(""));
}

}  // namespace

OfflineEngine& OfflineEngine::instance() {
  static OfflineEngine& engine = *new OfflineEngine;  // Its workers outlive the exit handlers.
  return engine;
}

OfflineEngine::OfflineEngine() {
  static const test::TempDir folder;
  chooseLogOutput();
  curl::global_init();
  check(sdk_.InitSDK(configuration(folder)) == kOk);
  sdk_.SetListener(*this);
  setOnline(false);
  // expand() seals with this key later, so it must be the one that the account's stored record
  // carries.
  check(getOwnPublicKey(kMe, publicKey_));
  check(LVRXDBImpl::getInstance().saveQuarid(
      std::make_shared<Quarid>(Quarid{.quarid = kMe, .pubKey = publicKey_})));
}

void OfflineEngine::beginRound() {
  // Raised before the addresses are built, so the first round is 1; text that is numbered earlier,
  // such as a search during setup, gets 0.
  ++round_;
  GroupList groups;
  for (const auto& [address, chatType] : kGroups) {
    groups.push_back(std::make_shared<TGroup>(TGroup{.groupQuarid = numbered(address),
                                                     .groupName = "Team",
                                                     .sharedKey = base64UrlEncode(kGroupKey),
                                                     .myQuarid = kMe,
                                                     .chatType = chatType}));
  }
  check(LVRXDBImpl::getInstance().saveGroupList(groups));
}

void OfflineEngine::push(const Json::Value& event) {
  // The number goes in before expand(), since encryption and base64 would hide the mark from the
  // search. It is replaced in the whole JSON text, names of members included; "$text", "$frame",
  // "$sealed" and "$grouped" don't contain it.
  const Json::Value ownEvent = parseJsonOrNull(numbered(writeCompactJson(event)));
  QZLVRXHeader header{.packetId = "push",
                      .receiver = kMe,
                      .extraData = textOf(member(ownEvent, "header")),
                      .targetAddress = "gateway.example.com:8099"};
  header.setCommand(CMD_SYNC_ONLINE_NOTIFY);
  client().handleLVRXChannelMsg(header, textOf(expand(ownEvent, readString(ownEvent, "from"))));
}

std::string OfflineEngine::execute(std::string_view envelope) {
  return sdk_.ExecuteCommand(numbered(envelope));
}

// The app parses every event.
void OfflineEngine::OnEvent(const std::string& event) { check(parseJsonOrNull(event).isObject()); }

std::string OfflineEngine::numbered(std::string_view text) const {
  std::string result(text);
  for (size_t at = 0; (at = result.find(kRoundMark, at)) != std::string::npos;) {
    result.replace(at, kRoundMark.size(), std::to_string(round_));
  }
  return result;
}

Json::Value OfflineEngine::expand(Json::Value value, const std::string& sender) const {
  // Children come first, so notations nest: in {"$sealed": {"$text": {"a": 1}}} the inner object
  // turns into a string, which textOf() then passes to the encryption without further quotes. If
  // an object has several of the special members, the first one tested below wins.
  for (Json::Value& child : value) child = expand(std::move(child), sender);

  if (hasMember(value, "$text")) return textOf(value["$text"]);
  if (hasMember(value, "$frame")) return frameAround(textOf(value["$frame"]), sender);
  std::string ciphertext;
  if (hasMember(value, "$sealed")) {
    vkm::vkmEncryptData(vkm::kKeyTypeP521, publicKey_, textOf(value["$sealed"]), ciphertext);
    return ciphertext;
  }
  if (hasMember(value, "$grouped")) {
    vkm::vkmAesEncrypt(vkm::kSymmetricAes, kGroupKey, textOf(value["$grouped"]), ciphertext,
                       /*asText=*/true);
    return ciphertext;
  }
  return value;
}

}  // namespace lvrx::fuzz
