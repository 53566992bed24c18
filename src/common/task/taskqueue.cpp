#include "common/task/taskqueue.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

#include "platform/crash.h"
#include "platform/freememory.h"
#include "tlog/log.h"

namespace lvrx {

// The workers share ownership of the pool, so that one of them can outlive the TaskQueue.
class TaskQueue::Pool : public std::enable_shared_from_this<Pool> {
 public:
  Pool(int maxThreads, std::string name, std::chrono::milliseconds idleLimit)
      : maxThreads_(std::max(maxThreads, 1)), name_(std::move(name)), idleLimit_(idleLimit) {}

  void add(Task task) {
    const std::lock_guard lock(mutex_);
    if (stopped_) return;
    tasks_.push_back(std::move(task));
    const bool busy = tasks_.size() > workers_.size() - busyWorkers_;
    LOG_INFO << "[taskqueue]" << name_ << " addTask detail:busy:" << busy
             << "size:" << workers_.size();
    if (busy && workers_.size() < maxThreads_) startWorker();
    taskAdded_.notify_one();
  }

  void stop() {
    std::unique_lock lock(mutex_);
    stopped_ = true;
    taskAdded_.notify_all();

    // A running task may be waiting for a promise that a queued one holds.
    std::deque<Task> dropped = std::exchange(tasks_, {});
    lock.unlock();
    dropped.clear();
    lock.lock();

    const auto self = std::this_thread::get_id();
    for (const auto& worker : workers_) {
      LOG_INFO << "TaskQueueThread stop id: " << worker << " this_thread:getId:" << self;
    }
    workerLeft_.wait(lock, [&] { return workers_.size() == workers_.count(self); });
  }

 private:
  void startWorker() {
    LOG_INFO << "TaskQueueThread";
    try {
      std::thread worker([pool = shared_from_this()] { pool->work(); });
      workers_.insert(worker.get_id());
      worker.detach();
    } catch (const std::system_error& error) {
      // The task stays queued for another worker.
      LOG_ERROR << "[taskqueue]" << name_ << " cannot start a worker: " << error.what();
    }
  }

  void work() {
    platform::prepareThreadForCrashes();
    const std::string owner = "[taskqueue]" + name_;
    std::unique_lock lock(mutex_);
    while (awaitTask(lock)) {
      Task task = std::exchange(tasks_.front(), nullptr);
      tasks_.pop_front();
      ++busyWorkers_;
      lock.unlock();
      runGuarded(owner, task);
      task = nullptr;  // Its captures may own the TaskQueue, whose destructor locks.
      lock.lock();
      --busyWorkers_;
    }
    workers_.erase(std::this_thread::get_id());
    workerLeft_.notify_all();
  }

  // False once the pool stops or no task has come for the idle limit. A worker that runs out of
  // work hands back the memory that large work left in its arena, at once and again after a quiet
  // moment, for large work that ended on another thread meanwhile.
  bool awaitTask(std::unique_lock<std::mutex>& lock) {
    const auto wanted = [&] { return stopped_ || !tasks_.empty(); };
    auto idleLeft = idleLimit_;
    if (!wanted()) {
      const auto quiet = std::min<std::chrono::milliseconds>(platform::kQuietAfterWork, idleLimit_);
      handBackFreeMemory(lock);
      if (taskAdded_.wait_for(lock, quiet, wanted)) return !stopped_;
      handBackFreeMemory(lock);
      idleLeft -= quiet;
    }
    return taskAdded_.wait_for(lock, idleLeft, wanted) && !stopped_;
  }

  static void handBackFreeMemory(std::unique_lock<std::mutex>& lock) {
    lock.unlock();
    platform::releaseOwnFreeMemoryIfDue();
    lock.lock();
  }

  const size_t maxThreads_;
  const std::string name_;
  const std::chrono::milliseconds idleLimit_;

  std::mutex mutex_;
  std::condition_variable taskAdded_;
  std::condition_variable workerLeft_;
  std::deque<Task> tasks_;
  std::set<std::thread::id> workers_;
  size_t busyWorkers_ = 0;
  bool stopped_ = false;
};

TaskQueue::TaskQueue(int maxThreads, std::string name, std::chrono::milliseconds idleLimit)
    : pool_(std::make_shared<Pool>(maxThreads, std::move(name), idleLimit)) {}

TaskQueue::~TaskQueue() { pool_->stop(); }

void TaskQueue::addTask(Task task) {
  // The task may destroy this TaskQueue before add() has returned.
  std::shared_ptr(pool_)->add(std::move(task));
}

void runGuarded(const std::string& owner, const TaskQueue::Task& task) {
  try {
    task();
  } catch (const std::exception& error) {
    LOG_ERROR << owner << " task failed: " << error.what();
  } catch (...) {
    LOG_ERROR << owner << " task failed";
  }
}

}  // namespace lvrx
