#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

namespace lvrx {

// Runs tasks one after another, in the order given, on the workers of somebody else's pool. It
// occupies at most one of them. Tasks that are waiting outlive the strand.
class Strand {
 public:
  using Task = std::function<void()>;

  // `schedule` hands a task to the pool.
  explicit Strand(std::function<void(Task)> schedule) : schedule_(std::move(schedule)) {}

  // Any thread may call it. An exception that escapes the task is logged.
  void addTask(Task task) const;

 private:
  struct Line {
    void drain();

    std::mutex mutex;
    std::deque<Task> tasks;  // The running one keeps its place until it has ended.
  };

  std::function<void(Task)> schedule_;
  std::shared_ptr<Line> line_ = std::make_shared<Line>();
};

}  // namespace lvrx
