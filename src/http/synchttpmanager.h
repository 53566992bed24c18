#pragma once

#include <string>

#include "http/httptypes.h"

namespace krel {

// Runs one HTTP request on the caller's thread. Any number of threads may call at once.
class SyncHttpManager {
 public:
  // Answers the HTTP status, with the body in `response`, or a negative code of httptypes.h, with
  // `response` untouched. A negative time-out means 60 seconds and 0 no limit. Never throws.
  virtual int execute(const std::string& url, HttpMethod method, const HeaderLines& headers,
                      const std::string& body, std::string& response, int timeoutSeconds) = 0;

 protected:
  ~SyncHttpManager() = default;
};

class SyncHttpManagerImpl final : public SyncHttpManager {
 public:
  static SyncHttpManagerImpl& getInstance();

  int execute(const std::string& url, HttpMethod method, const HeaderLines& headers,
              const std::string& body, std::string& response, int timeoutSeconds) override;
};

}  // namespace krel
