#include "common/task/semaphore.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace lvrx {

TSemaphore::Result TSemaphore::wait(int milliseconds) { return await(milliseconds, false); }

TSemaphore::Result TSemaphore::take(int milliseconds) { return await(milliseconds, true); }

TSemaphore::Result TSemaphore::await(int milliseconds, bool take) {
  std::unique_lock lock(mutex_);
  const auto ended = [&] {
    // A signal that came meanwhile is kept for a later wait, which is then the last.
    if (--unreturned_ != 0 || !take || signalled_) return result_;
    return Result{result_.status, std::move(result_.resp)};
  };
  if (std::exchange(signalled_, false)) return ended();

  ++waiting_;
  const auto signalled = [&, before = signalCount_] { return signalCount_ != before; };
  if (milliseconds <= 0) {
    changed_.wait(lock, signalled);
  } else if (!changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), signalled)) {
    --waiting_;
    return {Status::Timeout, result_.resp};
  }
  return ended();
}

void TSemaphore::notify(std::string response) {
  const std::lock_guard lock(mutex_);
  result_.resp = std::move(response);
  signal(Status::Success);
}

void TSemaphore::cancel() {
  const std::lock_guard lock(mutex_);
  signal(Status::Cancel);
}

void TSemaphore::signal(Status status) {
  result_.status = status;
  unreturned_ = std::max(waiting_, 1);
  signalled_ = std::exchange(waiting_, 0) == 0;
  ++signalCount_;
  changed_.notify_all();
}

std::ostream& operator<<(std::ostream& out, const TSemaphore::Result& result) {
  using enum TSemaphore::Status;
  const char* word = result.status == Success  ? "SUCCESS"
                     : result.status == Cancel ? "CANCEL"
                                               : "TIMEOUT";
  return out << " [TSemaphore::Result] status: " << word << " resp:" << result.resp;
}

void TSemaphoreTracker::setWaiter(const std::string& key, bool on) {
  if (on) {
    findOrAdd(key);
    return;
  }
  const std::lock_guard lock(table_->mutex);
  table_->waiters.erase(key);
}

TSemaphore::Result TSemaphoreTracker::waitFor(const std::string& key, int milliseconds) {
  const std::shared_ptr<Table> table = table_;
  const std::shared_ptr<TSemaphore> semaphore = findOrAdd(key);
  TSemaphore::Result result = semaphore->take(milliseconds);

  // Meanwhile the key may have been registered anew for another request.
  const std::lock_guard lock(table->mutex);
  const auto entry = table->waiters.find(key);
  if (entry != table->waiters.end() && entry->second == semaphore) table->waiters.erase(entry);
  return result;
}

bool TSemaphoreTracker::notify(const std::string& key, std::string_view response) {
  const auto semaphore = find(key);
  if (semaphore) semaphore->notify(std::string(response));
  return semaphore != nullptr;
}

bool TSemaphoreTracker::cancel(const std::string& key) {
  const auto semaphore = find(key);
  if (semaphore) semaphore->cancel();
  return semaphore != nullptr;
}

void TSemaphoreTracker::notifyAll(const std::string& response) {
  const std::lock_guard lock(table_->mutex);
  for (const auto& [key, semaphore] : table_->waiters) semaphore->notify(response);
}

void TSemaphoreTracker::cancelAll() {
  const std::lock_guard lock(table_->mutex);
  for (const auto& [key, semaphore] : table_->waiters) semaphore->cancel();
}

bool TSemaphoreTracker::contains(const std::string& key) const { return find(key) != nullptr; }

size_t TSemaphoreTracker::size() const {
  const std::lock_guard lock(table_->mutex);
  return table_->waiters.size();
}

std::shared_ptr<TSemaphore> TSemaphoreTracker::findOrAdd(const std::string& key) {
  const std::lock_guard lock(table_->mutex);
  auto& semaphore = table_->waiters[key];
  if (!semaphore) semaphore = std::make_shared<TSemaphore>();
  return semaphore;
}

std::shared_ptr<TSemaphore> TSemaphoreTracker::find(const std::string& key) const {
  const std::lock_guard lock(table_->mutex);
  const auto entry = table_->waiters.find(key);
  return entry == table_->waiters.end() ? nullptr : entry->second;
}

}  // namespace lvrx
