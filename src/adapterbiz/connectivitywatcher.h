#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <utility>

namespace lvrx {

// Turns frequent polls into rare probes, and probes into changes. For one thread.
class ConnectivityWatcher {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds kProbeInterval{1};

  explicit ConnectivityWatcher(std::function<bool()> isConnected)
      : isConnected_(std::move(isConnected)) {}

  // The new state, if a probe is due and differs from the one before. The first always does.
  std::optional<bool> poll(Clock::time_point now = Clock::now()) {
    if (connected_.has_value() && now - lastProbe_ <= kProbeInterval) return std::nullopt;
    lastProbe_ = now;
    const std::optional<bool> before = std::exchange(connected_, isConnected_());
    return before == connected_ ? std::nullopt : connected_;
  }

 private:
  std::function<bool()> isConnected_;
  Clock::time_point lastProbe_;
  std::optional<bool> connected_;
};

}  // namespace lvrx
