#pragma once

#include <utility>

namespace lvrx {

// Runs an action when the scope is left:  ScopeExit cleanUp([&] { removeDirectory(folder); });
template <typename Action>
class [[nodiscard]] ScopeExit {
 public:
  explicit ScopeExit(Action action) : action_(std::move(action)) {}
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

  ~ScopeExit() {
    if (armed_) action_();
  }

  // The action will not run.
  void dismiss() { armed_ = false; }

 private:
  Action action_;
  bool armed_ = true;
};

}  // namespace lvrx
