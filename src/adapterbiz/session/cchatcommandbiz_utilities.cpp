// Small services for the user interface: the clipboard, the network, picture sizes and settings.

#include "adapterbiz/engine.h"
#include "adapterbiz/json/listjson.h"
#include "adapterbiz/json/resultjson.h"
#include "adapterbiz/session/cchatcommandbiz.h"
#include "adapterbiz/session/cclipboardfiles.h"
#include "adapterbiz/session/mediasize.h"
#include "chat/api/ituserconfig.h"
#include "platform/connectivity.h"

namespace lvrx {
namespace {

TError succeeded() { return {kOk, "success"}; }

Json::Value failed(const char* desc) {
  return errorToJsonValue({kErrFailed, desc}, {{"data", ""}});
}

std::string moduleOf(const Request& request) { return request.getStringParam("module"); }

Answer getClipboard(const Request&) {
  const std::vector<std::string> files = CClipboardFiles::GetFileList();
  Json::Value answer = errorToJsonValue({}, {{"count", files.size()}});
  for (const std::string& file : files) answer["files"].append(file);
  return answer;
}

Answer getNetworkStatus(const Request&) {
  return errorToJsonValue({}, {{"data", probeInternetConnectivity()}});
}

Answer getMediaInfo(const Request& request) {
  const std::string path = request.getStringParam("path");
  const std::optional<MediaSize> size =
      readMediaSize(path, request.getFlagParam("type") ? MediaKind::Video : MediaKind::Image);
  if (!size) return TError(kErrFailed, "the path leads to no file that can be read");
  const Json::Value data =
      jsonObject({{"path", path}, {"width", size->width}, {"height", size->height}});
  return errorToJsonValue(succeeded(), {{"data", data}});
}

Answer queryConfigs(const Request& request) {
  ConfigList entries;
  if (!client().getUserConfig().getConfigs(request.getStringArrayParam("keys"), entries,
                                           moduleOf(request))) {
    return failed("queryConfigs function return fail");
  }
  return configListToJson(succeeded(), entries);
}

Answer queryNetModule(const Request& request) {
  ConfigList entries;
  if (!client().getUserConfig().queryNetModule(moduleOf(request), entries).isSuccess()) {
    return failed("queryNetModule function return fail");
  }
  return configListToJson(succeeded(), entries);
}

Answer setDBSetting(const Request& request) {
  const bool stored = client().getUserConfig().setConfigValue(
      request.getStringParam("key"), request.getStringParam("value"), moduleOf(request));
  return stored ? succeeded() : TError(kErrFailed, "saveMKeyValue function return fail");
}

Answer getDBSetting(const Request& request) {
  std::string value;
  if (!client().getUserConfig().getConfigValue(request.getStringParam("key"), value,
                                               moduleOf(request))) {
    return failed("getMKeyValue function return fail");
  }
  return errorToJsonValue(succeeded(), {{"data", value}});
}

}  // namespace

CommandTable CChatCommandBiz::utilityCommands() {
  return {
      {Command::getClipboard, getClipboard},     {Command::getNetworkStatus, getNetworkStatus},
      {Command::getMediaInfo, getMediaInfo},     {Command::queryConfigs, queryConfigs},
      {Command::queryNetModule, queryNetModule}, {Command::setDBSetting, setDBSetting},
      {Command::getDBSetting, getDBSetting},
  };
}

}  // namespace lvrx
