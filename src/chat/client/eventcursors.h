#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <tuple>

namespace lvrx {

// A gateway numbers an account's topic events apart from all its other events.
enum class EventStream { General, Topic };
constexpr EventStream kEventStreams[] = {EventStream::General, EventStream::Topic};

struct EventSource {
  auto operator<=>(const EventSource&) const = default;

  std::string account;  // In lower case.
  std::string gateway;
};

template <typename T>
struct PerStream {
  T& operator[](EventStream stream) { return stream == EventStream::Topic ? topic : general; }

  T general{};
  T topic{};
};

// How far each account's events have been handled. A pull starts from the stored sequence ids, so
// they never pass an event that has yet to be handled, whenever the process may end. Two kinds of
// event hold them back: those missed while offline, until a pull has closed that gap, and pushes
// that are still queued. Thread-safe.
class EventCursors {
 public:
  struct Pull {
    EventSource source;
    PerStream<int64_t> from;
    uint64_t gaps = 0;  // How many the account had had when the pull began.
  };

  // After either, events may have been missed.
  void noteLogin(const std::string& account, const std::string& gateway);
  void noteDisconnect(const std::string& gateway);
  bool hasTriedLogin(const std::string& account);
  // Grows at each login of the account and each lost connection of its gateway: events may have
  // been missed since a pull that began before it last grew.
  uint64_t gapsOf(const std::string& account);

  // Records that the event is being handled. False when it has been before.
  bool claim(const EventSource& source, EventStream stream, int64_t seqId);
  // Forgets a claim, so that the next pull handles the event again.
  void release(const EventSource& source, EventStream stream, int64_t seqId);

  // Every push that is queued must be finished. Its id counts only when it `isInStream`, and not
  // when it is far past what the gateway has given so far (`kEventNumberReach`).
  void queuePush(const EventSource& source, EventStream stream, int64_t seqId);
  void finishPush(const EventSource& source, EventStream stream, int64_t seqId, bool isInStream);

  Pull beginPull(const EventSource& source);
  // Held while a page is handled: two pulls would share its events out and lose their order.
  [[nodiscard]] std::unique_lock<std::mutex> lockPage() { return std::unique_lock(pageMutex_); }
  void storePage(const EventSource& source, EventStream stream, int64_t seqId);
  // Only for a pull that reached the end of both streams.
  void endPull(const Pull& pull);

 private:
  struct Account {
    std::string gateway;
    uint64_t gaps = 0;
  };

  struct Cursor {
    std::optional<uint64_t> closedGaps;  // The account's gaps at the last complete pull.
    PerStream<int64_t> received;         // No event up to here has been missed.
    PerStream<int64_t> pushed;           // The highest push, perhaps behind a gap.
  };

  // These need `storeMutex_` held.
  Cursor& cursorOf(const EventSource& source);
  void advance(const EventSource& source, EventStream stream, int64_t received);

  void unqueue(const EventSource& source, EventStream stream, int64_t seqId);
  std::optional<int64_t> firstQueued(const EventSource& source, EventStream stream);

  std::mutex pageMutex_;  // Taken before the other two.

  std::mutex mutex_;  // Guards the next three. Receive threads take it, so no database work.
  std::map<std::string, Account> accounts_;
  std::map<EventSource, PerStream<std::set<int64_t>>> claimed_;
  std::multiset<std::tuple<EventSource, EventStream, int64_t>> queued_;

  std::mutex storeMutex_;  // Guards `cursors_` and the stored ids. Taken before `mutex_`.
  std::map<EventSource, Cursor> cursors_;
};

}  // namespace lvrx
