/*
 * Producers append to a queue under a mutex and one poller takes from its front; each take first
 * settles the receipt of the event taken before.
 */
#include "adapterbiz/eventsink.h"

#include <utility>

namespace lvrx {

void EventSink::OnEvent(const std::string& event) { TakeEvent(std::string(event), {}, {}); }

void EventSink::TakeEvent(std::string&& event, EventReceipt receipt, EventLoss loss) {
  std::lock_guard lock(mutex_);
  eventQueue_.push_back({std::move(event), std::move(receipt), std::move(loss)});
}

void EventSink::lastNotHanded() {
  handed_ = {};
  if (EventLoss loss = std::exchange(handedLoss_, {})) loss();
}

std::optional<std::string> EventSink::takeOldest() {
  if (EventReceipt had = std::exchange(handed_, {})) failed_.push_back(std::move(had));
  // Receipts run before the mutex is taken, so a slow one holds up no producer and one that queues
  // an event cannot deadlock.
  std::erase_if(failed_, [](const EventReceipt& receipt) { return receipt(); });
  handedLoss_ = {};
  Queued oldest;
  {
    std::lock_guard lock(mutex_);
    if (eventQueue_.empty()) return std::nullopt;
    oldest = std::move(eventQueue_.front());
    eventQueue_.pop_front();
  }
  handed_ = std::move(oldest.receipt);
  handedLoss_ = std::move(oldest.loss);
  return std::move(oldest.text);
}

}  // namespace lvrx
