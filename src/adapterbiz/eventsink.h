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
};

// Keeps events, without a bound, until JavaScript polls for them.
class EventSink : public IEventSink {
 public:
  void OnEvent(const std::string& event) override;

  std::optional<std::string> takeOldest();

 private:
  std::mutex mutex_;
  std::deque<std::string> eventQueue_;
};

}  // namespace lvrx
