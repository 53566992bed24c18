#include "adapterbiz/eventsink.h"

namespace lvrx {

void EventSink::OnEvent(const std::string& event) {
  std::lock_guard lock(mutex_);
  eventQueue_.push_back(event);
}

void EventSink::TakeEvent(std::string&& event) {
  std::lock_guard lock(mutex_);
  eventQueue_.push_back(std::move(event));
}

std::optional<std::string> EventSink::takeOldest() {
  std::lock_guard lock(mutex_);
  if (eventQueue_.empty()) return std::nullopt;
  std::string event = std::move(eventQueue_.front());
  eventQueue_.pop_front();
  return event;
}

}  // namespace lvrx
