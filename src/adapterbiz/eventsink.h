#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>

namespace lvrx {

// Where events for JavaScript go. Any thread may call it.
class IEventSink {
 public:
  virtual ~IEventSink() = default;
  virtual void OnEvent(const std::string& event) = 0;
  // Takes the text over: an event can hold a message of tens of megabytes.
  virtual void TakeEvent(std::string&& event) { OnEvent(event); }
};

// Keeps events, without a bound, until JavaScript polls for them.
class EventSink : public IEventSink {
 public:
  void OnEvent(const std::string& event) override;
  void TakeEvent(std::string&& event) override;

  std::optional<std::string> takeOldest();

 private:
  std::mutex mutex_;
  std::deque<std::string> eventQueue_;
};

}  // namespace lvrx
