#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "connect/linkerrors.h"

namespace lvrx {

// Holds the latest outcome of something, and makes threads wait while there is none.
class ResultWaiter {
 public:
  void set(TError result) {
    std::lock_guard lock(mutex_);
    result_ = std::move(result);
    changed_.notify_all();
  }

  void reopen() { set({kErrStillWaiting, ""}); }

  // kErrStillWaiting after `timeout`.
  TError wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [this] { return result_.code != kErrStillWaiting; });
    return result_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  TError result_{kErrStillWaiting, ""};
};

// Wakes a receive thread that waits between connect attempts.
class ConnectSignal {
 public:
  void set() {
    std::lock_guard lock(mutex_);
    isSet_ = true;
    changed_.notify_all();
  }

  // Returns once the signal is set or after `timeout`, and clears the signal.
  void wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [this] { return isSet_; });
    isSet_ = false;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool isSet_ = false;
};

// The packet ids of unanswered requests. Whoever takes an id out is the one to answer it.
class SendedPackages {
 public:
  void add(const std::string& packetId) {
    std::lock_guard lock(mutex_);
    packetIds_.insert(packetId);
  }

  bool take(const std::string& packetId) {
    std::lock_guard lock(mutex_);
    return packetIds_.erase(packetId) > 0;
  }

  std::set<std::string> takeAll() {
    std::lock_guard lock(mutex_);
    return std::exchange(packetIds_, {});
  }

 private:
  std::mutex mutex_;
  std::set<std::string> packetIds_;
};

}  // namespace lvrx
