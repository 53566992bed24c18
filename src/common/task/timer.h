#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace lvrx {

// Runs callbacks after a delay, one at a time and earliest first, on a thread of its own that the
// first task starts. A callback keeps alive what it captures; an exception from it is logged.
// All operations are thread-safe, and callbacks may use all but the destructor.
class TTimer {
 public:
  using Callback = std::function<void()>;

  TTimer() = default;
  ~TTimer();  // Stops, and waits for a running callback.

  // Runs `callback` once; a delay of 0 or less makes it due at once.
  void schedule(Callback callback, int64_t delayMs, std::string name);

  // Runs `callback` after the delay, and again `intervalMs` after the end of each run.
  void schedule(Callback callback, int64_t delayMs, int64_t intervalMs, std::string name);

  // Drops the waiting tasks of that name, unless it is empty. A running one finishes, possibly
  // after cancel() has returned, and is not repeated.
  void cancel(const std::string& name);

  // Drops all tasks, also those scheduled later.
  void stop();

 private:
  using Clock = std::chrono::steady_clock;

  struct Task {
    Callback callback;
    std::optional<int64_t> intervalMs;
    std::string name;
  };
  using Schedule = std::multimap<Clock::time_point, Task>;

  static Clock::time_point after(int64_t delayMs);
  void insertTask(Task task, int64_t delayMs);
  Schedule::node_type awaitDueTask();
  void run();

  std::mutex mutex_;
  std::condition_variable wake_;
  Schedule scheduledTasks_;
  std::optional<std::string> nameToRepeat_;  // Of the running task, until it is cancelled.
  bool stopped_ = false;
  std::thread thread_;
};

}  // namespace lvrx
