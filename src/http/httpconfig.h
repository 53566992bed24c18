#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace krel {

// The identity that requests carry, and the addresses of service domains. Starts empty.
// Thread-safe.
class HttpConfig {
 public:
  static HttpConfig& getInstance();

  // The services know this client by that name on every operating system.
  static std::string getPlatform() { return "windows"; }

  std::string getUserId() const { return load(userId_); }
  std::string getToken() const { return load(token_); }
  std::string getDeviceId() const { return load(deviceId_); }
  std::string getAppVersion() const { return load(appVersion_); }
  std::string getPlatformVersion() const { return load(platformVersion_); }
  std::string getReserved() const { return load(reserved_); }
  int getKrelType() const { return load(krelType_); }

  void setUserId(const std::string& value) { store(userId_, value); }
  void setToken(const std::string& value) { store(token_, value); }
  void setDeviceId(const std::string& value) { store(deviceId_, value); }
  void setAppVersion(const std::string& value) { store(appVersion_, value); }
  void setPlatformVersion(const std::string& value) { store(platformVersion_, value); }
  void setReserved(const std::string& value) { store(reserved_, value); }
  void setKrelType(int value) { store(krelType_, value); }

  // One of the domain's addresses, taken in turn; one counter serves all domains.
  std::optional<std::string> getKrelIp(const std::string& domain);
  // Appends the addresses that the domain does not have yet.
  void addDomainIp(const std::string& domain, const std::vector<std::string>& addresses);

 private:
  template <typename T>
  T load(const T& field) const {
    const std::lock_guard lock(mutex_);
    return field;
  }

  template <typename T>
  void store(T& field, const T& value) {
    const std::lock_guard lock(mutex_);
    field = value;
  }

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
