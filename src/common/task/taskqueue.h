#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace lvrx {

// A pool of worker threads fed by one first-in, first-out queue. Workers are started while tasks
// outnumber the idle ones, and leave after a while without work.
class TaskQueue {
 public:
  using Task = std::function<void()>;

  // A `maxThreads` below 1 counts as 1; with 1, tasks run strictly one after another.
  TaskQueue(int maxThreads, std::string name,
            std::chrono::milliseconds idleLimit = std::chrono::seconds(60));
  TaskQueue(const TaskQueue&) = delete;
  TaskQueue& operator=(const TaskQueue&) = delete;

  // Waits for the running tasks and drops the queued ones. One of the pool's own tasks may run it.
  ~TaskQueue();

  // Never blocks, and never runs `task` on the caller's thread. An exception that escapes the task
  // is logged.
  void addTask(Task task);

 private:
  class Pool;
  std::shared_ptr<Pool> pool_;
};

// Runs `task`, logging an exception that escapes it as an error of `owner`.
void runGuarded(const std::string& owner, const TaskQueue::Task& task);

}  // namespace lvrx
