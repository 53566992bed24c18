#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace lvrx {

// Runs when JavaScript has been handed an event, before the poll that takes it returns.
using EventReceipt = std::function<void()>;

// Where events for JavaScript go. Any thread may call it.
class IEventSink {
 public:
  virtual ~IEventSink() = default;
  virtual void OnEvent(const std::string& event) = 0;
  // Takes the text over, as an event can hold a message of tens of megabytes. A sink that hands
  // nothing on runs the receipt at once.
  virtual void TakeEvent(std::string&& event, EventReceipt receipt) {
    OnEvent(event);
    if (receipt) receipt();
  }
};

// Keeps events, without a bound, until JavaScript polls for them.
class EventSink : public IEventSink {
 public:
  void OnEvent(const std::string& event) override;
  void TakeEvent(std::string&& event, EventReceipt receipt) override;

  // Runs the event's receipt, if it has one.
  std::optional<std::string> takeOldest();

 private:
  std::mutex mutex_;
  std::deque<std::pair<std::string, EventReceipt>> eventQueue_;
};

}  // namespace lvrx
