#pragma once

#include <algorithm>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace lvrx {

// Listeners in the order of their registration. Thread-safe. No listener runs under the list's
// lock, so a callback may add and remove listeners.
template <typename Listener>
class ListenerList {
 public:
  using Snapshot = std::vector<std::shared_ptr<Listener>>;

  // Ignores null and a listener that is already there.
  void add(std::shared_ptr<Listener> listener) {
    const std::lock_guard lock(mutex_);
    if (listener && std::ranges::find(listeners_, listener) == listeners_.end()) {
      listeners_.push_back(std::move(listener));
    }
  }

  // False when the listener was not there. It still gets the notifications raised before.
  bool remove(const std::shared_ptr<Listener>& listener) {
    const std::lock_guard lock(mutex_);
    return std::erase(listeners_, listener) > 0;
  }

  Snapshot snapshot() const {
    const std::lock_guard lock(mutex_);
    return listeners_;
  }

  // Calls every listener now:  listeners.notify(&IGroupListener::onCreateGroup, id, name);
  template <typename Callback, typename... Args>
  void notify(Callback callback, const Args&... args) const {
    for (const auto& listener : snapshot()) ((*listener).*callback)(args...);
  }

 private:
  mutable std::mutex mutex_;
  Snapshot listeners_;
};

}  // namespace lvrx
