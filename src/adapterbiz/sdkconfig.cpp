#include "adapterbiz/sdkconfig.h"

namespace lvrx {

std::optional<SdkConfig> parseSdkConfig(const std::string& text) {
  const std::optional<Params> root = Params::parse(text);
  if (!root) return std::nullopt;
  SdkConfig config{
      .sdkDir = root->getSectionStringParam("dir", "sdkDir"),
      .tempDownloadDir = root->getSectionStringParam("dir", "tempDownloadDir"),
      .logDir = root->getSectionStringParam("dir", "logDir"),
      .dnsUrl = root->getSectionStringParam("dns", "url"),
      .lvrxDnsUrl = root->getSectionStringParam("lvrxdns", "url"),
      .loginKey = root->getSectionStringParam("key", "login"),
      .loginInfo = readLoginInfo(root->findObject("loginInfo").value_or(Params())),
  };
  if (config.logDir.empty()) config.logDir = config.loginInfo.appPath + "/log";
  return config;
}

LoginInfo readLoginInfo(const Params& object) {
  return {
      .appPath = object.getStringParam("appPath"),
      .device =
          {
              .deviceId = object.getStringParam("deviceId"),
              .deviceType = object.getStringParam("deviceType"),
              .appVersion = object.getStringParam("appVersion"),
              .osVersion = object.getStringParam("osVersion"),
              .platform = object.getStringParam("platform"),
              .language = object.getStringParam("language"),
          },
  };
}

}  // namespace lvrx
