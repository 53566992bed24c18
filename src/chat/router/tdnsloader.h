#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

#include "chat/router/serviceurlstore.h"
#include "common/terror.h"

namespace lvrx {

// Brings the stored document of one router domain up to date, once in a run. Thread-safe.
class TDNSLoader {
 public:
  TDNSLoader(std::string domain, ServiceUrlStore& store)
      : domain_(std::move(domain)), store_(store) {}

  // Blocks on the network unless a load has succeeded. Callers that arrive during a load share its
  // outcome, which the router request's own time-out bounds, whatever the deadline of the caller
  // that runs it; after a failure the next caller tries again. Code 5 when the router did not
  // answer in time, 4 for another failure.
  TError load();

 private:
  TError fetchAndStore();

  const std::string domain_;
  ServiceUrlStore& store_;

  std::mutex mutex_;
  std::condition_variable loadEnded_;
  uint64_t endedLoads_ = 0;
  bool loading_ = false;
  bool loaded_ = false;
  TError lastOutcome_;
};

}  // namespace lvrx
