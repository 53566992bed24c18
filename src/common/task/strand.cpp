#include "common/task/strand.h"

#include <utility>

#include "common/task/taskqueue.h"

namespace lvrx {

void Strand::addTask(Task task) const {
  std::unique_lock lock(line_->mutex);
  line_->tasks.push_back(std::move(task));
  const bool wasIdle = line_->tasks.size() == 1;
  lock.unlock();
  if (wasIdle) schedule_([line = line_] { line->drain(); });
}

void Strand::Line::drain() {
  std::unique_lock lock(mutex);
  for (; !tasks.empty(); tasks.pop_front()) {
    Task task = std::exchange(tasks.front(), nullptr);
    lock.unlock();
    runGuarded("strand", task);
    task = nullptr;
    lock.lock();
  }
}

}  // namespace lvrx
