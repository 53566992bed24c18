#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

#include "common/task/semaphore.h"
#include "common/task/taskqueue.h"
#include "common/task/timer.h"
#include "connect/irequesthost.h"

namespace lvrx {

// The requests that wait for a reply, by wait key: blocked callers, and handlers with a time-out.
// Each gets exactly one outcome. Thread-safe; no handler runs under a lock.
class ReplyWaiters {
 public:
  // Handlers get their replies on `queue`, and their time-outs on a thread of this object.
  explicit ReplyWaiters(TaskQueue& queue) : queue_(queue) {}

  void track(const std::string& key, bool on) { tracker_.setWaiter(key, on); }
  // A `timeout` of 0 or less waits without limit.
  TError wait(const std::string& key, std::string& reply, std::chrono::milliseconds timeout);

  // A key that is pending keeps its earlier handler and time-out.
  void addHandler(const std::string& key, std::chrono::milliseconds timeout, ReplyHandler handler);
  // Withdraws a handler. False when it has had its outcome.
  bool removeHandler(const std::string& key) { return takeHandler(key) != nullptr; }

  // False when nothing waits under `key`. Never blocks, so the receive thread may call it.
  bool complete(const std::string& key, std::string_view reply);

 private:
  ReplyHandler takeHandler(const std::string& key);
  void expire(const std::string& key);

  TaskQueue& queue_;
  TSemaphoreTracker tracker_;
  std::mutex mutex_;
  std::map<std::string, ReplyHandler> handlers_;
  TTimer timer_;  // Last, so that it stops first.
};

// Reads `reply` and answers what `handler` makes of it.
TError runReplyHandler(const ReplyHandler& handler, const std::string& reply);

}  // namespace lvrx
