#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "common/terror.h"

namespace krel {

inline constexpr int kErrNoToken = 3;  // No storage token: no host for it, or it is invalid.

struct StorageToken {
  std::string domain;  // The base URL of the upload host.
  std::string stoken;
  int64_t startDateTime = 0;  // Milliseconds since the epoch.
  int64_t endDateTime = 0;
};

// Whether the token holds a minute from now; if not, `reason` says why.
bool isValidateToken(const StorageToken& token, std::string& reason);

using TokenCallback = std::function<void(const lvrx::TError& error, const std::string& stoken,
                                         const std::string& domain)>;

// Obtains the user's storage token and keeps it while it is valid. Thread-safe.
class HttpTokenManager {
 public:
  virtual ~HttpTokenManager() = default;

  // Calls back once: at once when no request is needed or possible, else on a request worker.
  virtual void getToken(TokenCallback callback) = 0;
};

class HttpTokenManagerImpl final : public HttpTokenManager {
 public:
  static HttpTokenManagerImpl& getInstance();

  void getToken(TokenCallback callback) override;

 private:
  StorageToken cachedToken();
  void acceptReply(const std::string& response, const TokenCallback& callback);

  std::mutex mutex_;
  StorageToken token_;
};

}  // namespace krel
