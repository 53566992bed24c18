#pragma once

#include <optional>
#include <string>

#include "adapterbiz/params.h"
#include "chat/model/clientconfig.h"

namespace lvrx {

// The configuration of ClientInit. A member that is missing or no text is empty.
struct SdkConfig {
  std::string sdkDir;           // Key stores and databases.
  std::string tempDownloadDir;  // Downloads and temporary files.
  std::string logDir;           // Logs and crash dumps.
  std::string dnsUrl;
  std::string lvrxDnsUrl;
  std::string loginKey;
  LoginInfo loginInfo;
};

// Nothing unless `text` is a JSON object. The log folder defaults to "log" in the app's folder.
std::optional<SdkConfig> parseSdkConfig(const std::string& text);

LoginInfo readLoginInfo(const Params& object);

}  // namespace lvrx
