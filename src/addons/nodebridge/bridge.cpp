#include "addons/nodebridge/bridge.h"

#include "adapterbiz/engine.h"
#include "adapterbiz/json/resultjson.h"
#include "adapterbiz/resetmarker.h"
#include "adapterbiz/vkmbridge.h"
#include "common/json.h"
#include "http/curleasy.h"
#include "platform/codepage.h"
#include "platform/connectivity.h"

namespace lvrx {
namespace {

using namespace std::string_view_literals;

constexpr char kVersion[] = "Apdater 1.0.0.022812";

std::string makeResultJson(int code, const char* desc) { return errorToJson({code, desc}); }

}  // namespace

Bridge::Bridge() : connectivity_(probeInternetConnectivity) {}

Bridge& Bridge::instance() {
  static Bridge& bridge = *new Bridge;
  return bridge;
}

std::string Bridge::GetDataAction(const std::string& request) {
  if (request == "event"sv) return nextEvent();
  if (request == "version"sv) return kVersion;
  return sdk_ ? sdk_->ExecuteCommand(request) : makeResultJson(kErrFailed, "SDK Need Init");
}

void Bridge::answerNotHanded(const std::string& request) {
  if (request == "event"sv) events_.lastNotHanded();
}

// A poll that finds no event watches the machine's connectivity instead.
std::string Bridge::nextEvent() {
  if (std::optional<std::string> event = events_.takeOldest()) return std::move(*event);
  const std::optional<bool> connected = connectivity_.poll();
  if (!connected) return {};
  setOnline(*connected);
  return eventToJson(EventShape::Flat, "onNetworkChanged", jsonObject({{"data", int{*connected}}}));
}

std::string Bridge::TestDataAction(const std::string& text) {
  return text + ": " + std::to_string(testCalls_++);
}

std::string Bridge::ClientInit(const std::optional<std::string>& configuration) {
  if (!sdk_) {
    if (!configuration) {
      return makeResultJson(kErrFailed, "Sdk Init failed, params can't Less than 2");
    }
    curl::global_init();
    auto sdk = std::make_unique<CQZClientSDK>();
    if (const int code = sdk->InitSDK(*configuration); code != kOk) {
      return makeResultJson(code, "loginKey error");
    }
    sdk->SetListener(events_);
    sdk_ = std::move(sdk);
  }
  return makeResultJson(kOk, "Sdk Init Ok");
}

std::string Bridge::VkmInitialized(const std::string& folder) {
  const std::string localFolder = utf8ToLocal(folder);
  carryOutScheduledReset(localFolder);
  return styledJson(errorToJsonValue({}, {{"return", int{isVkmInitialized(localFolder)}}}));
}

std::string Bridge::SystemReset(const std::string& folder) {
  return errorToJson(writeResetMarker(utf8ToLocal(folder)));
}

std::string Bridge::SetNetworkStatus(const std::string& status) {
  setOnline(status == "1");
  return errorToJson({});
}

}  // namespace lvrx
