#pragma once

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "common/guarded.h"
#include "connect/linktypes.h"

namespace lvrx {

// How the client application describes itself: where it is installed, and what the gateway hears.
struct LoginInfo {
  bool operator==(const LoginInfo&) const = default;

  std::string appPath;
  DeviceInfo device;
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

  LoginInfo getLoginInfo() const { return copyUnder(mutex_, loginInfo_); }
  void setLoginInfo(LoginInfo info) { assignUnder(mutex_, loginInfo_, std::move(info)); }

  std::string getLogPath() const { return copyUnder(mutex_, logPath_); }
  void setLogPath(std::string path) { assignUnder(mutex_, logPath_, std::move(path)); }
  // The data folder.
  std::string getLvrxPath() const { return copyUnder(mutex_, lvrxPath_); }
  void setLvrxPath(std::string path) { assignUnder(mutex_, lvrxPath_, std::move(path)); }
  std::string getDownloadPath() const { return copyUnder(mutex_, downloadPath_); }
  void setDownloadPath(std::string path) { assignUnder(mutex_, downloadPath_, std::move(path)); }

  // The root of the address router's documents.
  std::string getDnsUrl() const { return copyUnder(mutex_, dnsUrl_); }
  void setDnsUrl(std::string url) { assignUnder(mutex_, dnsUrl_, std::move(url)); }
  // The service that lists the hosts of a mail domain.
  std::string getLvrxDnsUrl() const { return copyUnder(mutex_, lvrxDnsUrl_); }
  void setLvrxDnsUrl(std::string url) { assignUnder(mutex_, lvrxDnsUrl_, std::move(url)); }

  // "mac_" and a random number. Only unbinding a push id names it; all else uses `LoginInfo`'s.
  std::string getDeviceId() const { return deviceId_; }
  // The application id of helper lists and push binding. Empty in this deployment.
  std::string getAppId() const { return appId_; }
  // URLs by service key, answered while no router document is loaded. Empty in this deployment.
  std::map<std::string, std::string> getPresetDns() const { return presetDns_; }

 private:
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
