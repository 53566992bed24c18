#pragma once

#include <atomic>
#include <chrono>

#include "connect/transportlog.h"

namespace lvrx {

// The delays between connect attempts: none at first, then one second, and a second more after
// every ten attempts, up to six. Thread-safe.
class ReconnectStrategy {
 public:
  void reset() { attempts_ = 0; }
  std::chrono::milliseconds getNextDelay();

  // getNextDelay(), logged with the reason. No error is a reason to give up.
  std::chrono::milliseconds getNextTryConnectStrategy(gloox::ConnectionError lastError,
                                                      DisconnectOrigin origin);

 private:
  std::atomic<int> attempts_ = 0;
};

// A ping interval that grows from 5 to 55 seconds. Sessions ping on a fixed interval instead.
class PingStrategy {
 public:
  void reset() { pings_ = 0; }
  std::chrono::milliseconds getNextDelay();

 private:
  size_t pings_ = 0;
};

}  // namespace lvrx
