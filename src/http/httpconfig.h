#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "common/guarded.h"

namespace krel {

// The identity that requests carry, and the addresses of service domains. Starts empty.
// Thread-safe.
class HttpConfig {
 public:
  static HttpConfig& getInstance();

  // The services know this client by that name on every operating system.
  static std::string getPlatform() { return "windows"; }

  std::string getUserId() const { return lvrx::copyUnder(mutex_, userId_); }
  std::string getToken() const { return lvrx::copyUnder(mutex_, token_); }
  std::string getDeviceId() const { return lvrx::copyUnder(mutex_, deviceId_); }
  std::string getAppVersion() const { return lvrx::copyUnder(mutex_, appVersion_); }
  std::string getPlatformVersion() const { return lvrx::copyUnder(mutex_, platformVersion_); }
  std::string getReserved() const { return lvrx::copyUnder(mutex_, reserved_); }
  int getKrelType() const { return lvrx::copyUnder(mutex_, krelType_); }

  void setUserId(const std::string& value) { lvrx::assignUnder(mutex_, userId_, value); }
  void setToken(const std::string& value) { lvrx::assignUnder(mutex_, token_, value); }
  void setDeviceId(const std::string& value) { lvrx::assignUnder(mutex_, deviceId_, value); }
  void setAppVersion(const std::string& value) { lvrx::assignUnder(mutex_, appVersion_, value); }
  void setPlatformVersion(const std::string& value) {
    lvrx::assignUnder(mutex_, platformVersion_, value);
  }
  void setReserved(const std::string& value) { lvrx::assignUnder(mutex_, reserved_, value); }
  void setKrelType(int value) { lvrx::assignUnder(mutex_, krelType_, value); }

  // One of the domain's addresses, taken in turn; one counter serves all domains.
  std::optional<std::string> getKrelIp(const std::string& domain);
  // Appends the addresses that the domain does not have yet.
  void addDomainIp(const std::string& domain, const std::vector<std::string>& addresses);

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::vector<std::string>> domainIps_;  // No list is empty.
  uint32_t picks_ = 0;
  std::string userId_;
  std::string token_;
  std::string deviceId_;
  std::string appVersion_;
  std::string platformVersion_;
  std::string reserved_;
  int krelType_ = 0;
};

}  // namespace krel
