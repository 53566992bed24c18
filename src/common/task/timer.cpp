#include "common/task/timer.h"

#include <algorithm>
#include <utility>

#include "common/task/taskqueue.h"
#include "platform/crash.h"
#include "tlog/log.h"

// Tasks are always destroyed without the lock, since what they captured may call the timer.
namespace lvrx {
namespace {

// Keeps due times within the clock's range.
constexpr std::chrono::milliseconds kLongestDelay = std::chrono::years(100);

}  // namespace

TTimer::~TTimer() {
  stop();
  if (thread_.joinable()) thread_.join();
}

void TTimer::schedule(Callback callback, int64_t delayMs, std::string name) {
  insertTask({std::move(callback), std::nullopt, std::move(name)}, delayMs);
}

void TTimer::schedule(Callback callback, int64_t delayMs, int64_t intervalMs, std::string name) {
  insertTask({std::move(callback), intervalMs, std::move(name)}, delayMs);
}

void TTimer::cancel(const std::string& name) {
  Schedule dropped;
  const std::lock_guard lock(mutex_);
  if (nameToRepeat_ == name) nameToRepeat_.reset();
  if (name.empty()) return;
  for (auto next = scheduledTasks_.begin(); next != scheduledTasks_.end();) {
    const auto task = next++;
    if (task->second.name == name) dropped.insert(scheduledTasks_.extract(task));
  }
}

void TTimer::stop() {
  Schedule dropped;
  const std::lock_guard lock(mutex_);
  stopped_ = true;
  nameToRepeat_.reset();
  dropped.swap(scheduledTasks_);
  wake_.notify_one();
}

TTimer::Clock::time_point TTimer::after(int64_t delayMs) {
  return Clock::now() + std::clamp(std::chrono::milliseconds(delayMs), {}, kLongestDelay);
}

void TTimer::insertTask(Task task, int64_t delayMs) {
  LOG_INFO << "schedule";
  const std::lock_guard lock(mutex_);
  if (stopped_) return;
  const auto inserted = scheduledTasks_.emplace(after(delayMs), std::move(task));
  if (inserted == scheduledTasks_.begin()) wake_.notify_one();
  if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
}

// Empty once the timer is stopped.
TTimer::Schedule::node_type TTimer::awaitDueTask() {
  std::unique_lock lock(mutex_);
  while (!stopped_) {
    if (scheduledTasks_.empty()) {
      wake_.wait(lock);
    } else if (const auto due = scheduledTasks_.begin()->first; due > Clock::now()) {
      wake_.wait_until(lock, due);
    } else {
      auto node = scheduledTasks_.extract(scheduledTasks_.begin());
      if (node.mapped().intervalMs) nameToRepeat_ = node.mapped().name;
      return node;
    }
  }
  return {};
}

void TTimer::run() {
  platform::prepareThreadForCrashes();
  while (auto node = awaitDueTask()) {
    const Task& task = node.mapped();
    runGuarded("[timer]" + task.name, task.callback);
    const std::lock_guard lock(mutex_);
    if (!std::exchange(nameToRepeat_, std::nullopt)) continue;
    node.key() = after(*task.intervalMs);
    scheduledTasks_.insert(std::move(node));
  }
}

}  // namespace lvrx
