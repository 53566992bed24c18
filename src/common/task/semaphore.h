#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

namespace lvrx {

// Lets threads wait for a response text. A notify or cancel ends all waits in progress; when there
// is none it is kept and ends the next one.
class TSemaphore {
 public:
  enum class Status { Success = 0, Timeout = 1, Cancel = 2 };

  struct Result {
    Status status = Status::Cancel;
    std::string resp;  // The text of the last notify.
  };

  // 0 or less waits without limit.
  Result wait(int milliseconds);
  // As wait(), but the last of the waits that a notify ends is handed its text rather than a copy,
  // and the semaphore keeps no text: a reply can be tens of megabytes.
  Result take(int milliseconds);

  void notify(std::string response);
  void cancel();

 private:
  Result await(int milliseconds, bool take);
  void signal(Status status);

  std::mutex mutex_;
  std::condition_variable changed_;
  Result result_;
  uint64_t signalCount_ = 0;
  int waiting_ = 0;  // Waits that no signal has ended yet.
  // Waits that the last signal ended, or would end, and that have not returned yet.
  int unreturned_ = 0;
  bool signalled_ = false;
};

std::ostream& operator<<(std::ostream& out, const TSemaphore::Result& result);

// A semaphore for each request in flight, so that replies can be delivered by key. Thread-safe.
class TSemaphoreTracker {
 public:
  ~TSemaphoreTracker() { cancelAll(); }

  // Registers or removes a key. Register before sending: the reply may come before waitFor().
  void setWaiter(const std::string& key, bool on);

  // Registers the key if need be, waits as TSemaphore::take() does, and removes the key.
  TSemaphore::Result waitFor(const std::string& key, int milliseconds);

  // False, and nothing is kept, when the key is not registered. Every packet is offered here, so
  // the response is copied only for a waiter.
  bool notify(const std::string& key, std::string_view response);
  bool cancel(const std::string& key);

  void notifyAll(const std::string& response);
  void cancelAll();

  bool contains(const std::string& key) const;
  size_t size() const;

 private:
  // Shared with the waits in progress, which may end after the tracker.
  struct Table {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<TSemaphore>> waiters;
  };

  std::shared_ptr<TSemaphore> findOrAdd(const std::string& key);
  std::shared_ptr<TSemaphore> find(const std::string& key) const;

  const std::shared_ptr<Table> table_ = std::make_shared<Table>();
};

}  // namespace lvrx
