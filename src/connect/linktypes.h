#pragma once

#include <string>

namespace lvrx {

enum class NetworkType { None = 0, Cable = 1, Wifi = 2, Mobile = 3 };

// How this installation describes itself to the gateway.
struct DeviceInfo {
  bool operator==(const DeviceInfo&) const = default;

  std::string deviceId;
  std::string deviceType;
  std::string appVersion;
  std::string osVersion;
  std::string platform;
  std::string language;
};

}  // namespace lvrx
