#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace lvrx {

// How the client application describes itself.
struct LoginInfo {
  bool operator==(const LoginInfo&) const = default;

  std::string appPath;
  std::string deviceId;
  std::string deviceType;
  std::string appVersion;
  std::string osVersion;
  std::string platform;
  std::string language;
};

// The client-wide settings. Thread-safe: every getter answers a copy. Nothing is saved to disk.
class ClientConfig {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeout{30000};

  // `timeout` is both the default time-out and the request time-out.
  explicit ClientConfig(std::chrono::milliseconds timeout = kDefaultTimeout);

  // For the request channel, the contact manager and requests that name no time-out.
  std::chrono::milliseconds getDefaultTimeout() const { return defaultTimeout_; }
  // For the chat, group and topic managers and the event pull.
  std::chrono::milliseconds getRequestTimeout() const { return requestTimeout_; }

  // The method that key stores are opened with and that request headers name; -1 until set.
  int getEncryptMethod() const { return encryptMethod_; }
  void setEncryptMethod(int method) { encryptMethod_ = method; }
  // For a number from JavaScript: anything but 1 to 4 is stored as 0.
  void setLvrxEncryptMethod(int method);

  LoginInfo getLoginInfo() const { return read(loginInfo_); }
  void setLoginInfo(LoginInfo info) { write(loginInfo_, std::move(info)); }

  std::string getLogPath() const { return read(logPath_); }
  void setLogPath(std::string path) { write(logPath_, std::move(path)); }
  // The data folder.
  std::string getLvrxPath() const { return read(lvrxPath_); }
  void setLvrxPath(std::string path) { write(lvrxPath_, std::move(path)); }
  std::string getDownloadPath() const { return read(downloadPath_); }
  void setDownloadPath(std::string path) { write(downloadPath_, std::move(path)); }

  // The root of the address router's documents.
  std::string getDnsUrl() const { return read(dnsUrl_); }
  void setDnsUrl(std::string url) { write(dnsUrl_, std::move(url)); }
  // The service that lists the hosts of a mail domain.
  std::string getLvrxDnsUrl() const { return read(lvrxDnsUrl_); }
  void setLvrxDnsUrl(std::string url) { write(lvrxDnsUrl_, std::move(url)); }

  // "mac_" and a random number. Only unbinding a push id names it; all else uses `LoginInfo`'s.
  std::string getDeviceId() const { return deviceId_; }
  // The application id of helper lists and push binding. Empty in this deployment.
  std::string getAppId() const { return appId_; }
  // URLs by service key, answered while no router document is loaded. Empty in this deployment.
  std::map<std::string, std::string> getPresetDns() const { return presetDns_; }

 private:
  template <typename T>
  T read(const T& field) const {
    const std::lock_guard lock(mutex_);
    return field;
  }

  template <typename T>
  void write(T& field, T value) {
    const std::lock_guard lock(mutex_);
    field = std::move(value);
  }

  const std::chrono::milliseconds defaultTimeout_;
  const std::chrono::milliseconds requestTimeout_;
  const std::string deviceId_;
  const std::string appId_;
  const std::map<std::string, std::string> presetDns_;
  std::atomic<int> encryptMethod_ = -1;

  mutable std::mutex mutex_;  // Guards the members below.
  LoginInfo loginInfo_;
  std::string logPath_;
  std::string lvrxPath_;
  std::string downloadPath_;
  std::string dnsUrl_;
  std::string lvrxDnsUrl_;
};

}  // namespace lvrx
