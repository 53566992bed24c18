#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lvrx {

// Runs once JavaScript has had an event: at the poll after the one that took it, since only then
// is it sure that the text reached JavaScript. A kill in between costs an announcement more, never
// one less. False when what it was to write was not written, as on a full disk: it is then run
// again at each poll until it holds.
using EventReceipt = std::function<bool()>;
// Runs in place of the receipt when the bridge could not hand the event to JavaScript, which then
// never can: a text JavaScript refuses stays too long.
using EventLoss = std::function<void()>;

// Where events for JavaScript go. Any thread may call it.
class IEventSink {
 public:
  virtual ~IEventSink() = default;
  virtual void OnEvent(const std::string& event) = 0;
  // Takes the text over, as an event can hold a message of tens of megabytes. A sink that hands
  // nothing on runs the receipt at once.
  virtual void TakeEvent(std::string&& event, EventReceipt receipt, EventLoss /*loss*/) {
    OnEvent(event);
    if (receipt) receipt();
  }
};

// Keeps events, without a bound, until JavaScript polls for them.
class EventSink : public IEventSink {
 public:
  void OnEvent(const std::string& event) override;
  void TakeEvent(std::string&& event, EventReceipt receipt, EventLoss loss) override;

  // Runs the receipt of the event that the call before took, and again those that failed before,
  // then takes the oldest, whose receipt waits for the next call. Called by one thread at a time.
  std::optional<std::string> takeOldest();

  // The event that takeOldest gave last never reached JavaScript: its receipt is dropped, and
  // what it would have forgotten stays noted for the next process, unless its loss says otherwise.
  void lastNotHanded();

 private:
  struct Queued {
    std::string text;
    EventReceipt receipt;
    EventLoss loss;
  };

  std::mutex mutex_;
  std::deque<Queued> eventQueue_;
  // Of the event that takeOldest gave last; only its caller touches them.
  EventReceipt handed_;
  EventLoss handedLoss_;
  std::vector<EventReceipt> failed_;  // Receipts that did not hold yet; the same.
};

}  // namespace lvrx
