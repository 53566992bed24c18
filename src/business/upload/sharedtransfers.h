#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace lvrx {

// The running transfers by key, each with the callers that wait for it. A Waiter has a text `id`.
// Thread-safe.
//
// The job of a transfer holds a ticket and reaches only that ticket's waiters, so a job that was
// abandoned can never answer a later request for the same key.
template <typename Key, typename Waiter>
class SharedTransfers {
  struct Transfer {
    Key key;
    std::vector<Waiter> waiters;  // Empty once the transfer has ended or was abandoned.
    std::function<void()> abort;
  };

 public:
  using Ticket = std::shared_ptr<Transfer>;
  enum class RepeatedId { Add, Ignore };

  // A ticket when the caller must start the job; null when the waiter joined a running one.
  Ticket addWaiter(const Key& key, Waiter waiter, RepeatedId repeated = RepeatedId::Add) {
    const std::lock_guard lock(mutex_);
    Ticket& transfer = running_[key];
    const bool isNew = !transfer;
    if (isNew) transfer = std::make_shared<Transfer>(Transfer{key});
    if (repeated == RepeatedId::Add || !isWaiting(*transfer, waiter.id)) {
      transfer->waiters.push_back(std::move(waiter));
    }
    return isNew ? transfer : nullptr;
  }

  // `abort` runs when the last waiter is cancelled, or now if that has happened. It must not block.
  void setAbort(const Ticket& transfer, std::function<void()> abort) {
    const std::lock_guard lock(mutex_);
    if (transfer->waiters.empty()) return abort();
    transfer->abort = std::move(abort);
  }

  // Calls under the lock, so that a waiter hears nothing once its cancel has returned. `tell` may
  // call back on the same thread.
  void forEachWaiter(const Ticket& transfer, const std::function<void(const Waiter&)>& tell) {
    const std::lock_guard lock(mutex_);
    for (const Waiter& waiter : std::vector(transfer->waiters)) {
      if (isWaiting(*transfer, waiter.id)) tell(waiter);
    }
  }

  // Frees the key for a new request and hands over the waiters, to be told the outcome.
  std::vector<Waiter> finish(const Ticket& transfer) {
    const std::lock_guard lock(mutex_);
    if (!transfer->waiters.empty()) running_.erase(transfer->key);
    transfer->abort = nullptr;
    return std::exchange(transfer->waiters, {});
  }

  // Removes and returns the waiters with that id. A transfer left without any is abandoned.
  std::vector<Waiter> cancel(const Key& key, const std::string& id) {
    const std::lock_guard lock(mutex_);
    const auto found = running_.find(key);
    if (found == running_.end()) return {};
    const Ticket transfer = found->second;
    std::vector<Waiter> cancelled;
    for (Waiter& waiter : std::exchange(transfer->waiters, {})) {
      (waiter.id == id ? cancelled : transfer->waiters).push_back(std::move(waiter));
    }
    if (transfer->waiters.empty()) {
      running_.erase(found);
      abandon(*transfer);
    }
    return cancelled;
  }

  // The same for the first transfer, in key order, that the id waits for.
  std::vector<Waiter> cancel(const std::string& id) {
    const std::lock_guard lock(mutex_);
    const auto found = std::ranges::find_if(
        running_, [&](const auto& entry) { return isWaiting(*entry.second, id); });
    return found == running_.end() ? std::vector<Waiter>() : cancel(found->first, id);
  }

  size_t waiterCount(const Key& key) {
    const std::lock_guard lock(mutex_);
    const auto found = running_.find(key);
    return found == running_.end() ? 0 : found->second->waiters.size();
  }

  void cancelAll() {
    const std::lock_guard lock(mutex_);
    for (const auto& [key, transfer] : std::exchange(running_, {})) abandon(*transfer);
  }

 private:
  static bool isWaiting(const Transfer& transfer, const std::string& id) {
    return std::ranges::find(transfer.waiters, id, &Waiter::id) != transfer.waiters.end();
  }

  static void abandon(Transfer& transfer) {
    transfer.waiters.clear();
    if (const auto abort = std::exchange(transfer.abort, nullptr)) abort();
  }

  std::recursive_mutex mutex_;
  std::map<Key, Ticket> running_;
};

}  // namespace lvrx
