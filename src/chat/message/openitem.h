#pragma once

#include <mutex>
#include <string>
#include <utility>

namespace lvrx {

// The id of what the user has open: written by commands, read by the threads that handle events.
class OpenItem {
 public:
  void open(std::string id) {
    const std::lock_guard lock(mutex_);
    id_ = std::move(id);
  }
  void close() { open({}); }

  // Empty when nothing is open.
  std::string id() const {
    const std::lock_guard lock(mutex_);
    return id_;
  }
  bool is(const std::string& other) const { return !other.empty() && id() == other; }

 private:
  mutable std::mutex mutex_;
  std::string id_;
};

}  // namespace lvrx
