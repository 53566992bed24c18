#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace lvrx {

// A gateway numbers an account's topic events apart from all its other events.
enum class EventStream { General, Topic };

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

// How far each account's events have been handled. The stored sequence ids only grow, and a push
// can raise them past events that were missed while the account was offline. So the ids from before
// such a push are kept until a pull has closed the gap, and that pull skips what was pushed.
// Thread-safe.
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

  // Records that the event is being handled. False when it has been before.
  bool claim(const EventSource& source, EventStream stream, int64_t seqId);

  void storePush(const EventSource& source, EventStream stream, int64_t seqId);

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
    uint64_t closedGaps = 0;
    std::optional<PerStream<int64_t>> resumeFrom;
  };

  // These need `storeMutex_` held.
  Cursor& keepStart(const EventSource& source);
  uint64_t gapsOf(const std::string& account);

  std::mutex pageMutex_;  // Taken before the other two.

  std::mutex mutex_;  // Guards the next two. The receive threads take it, so no database work.
  std::map<std::string, Account> accounts_;
  std::map<EventSource, PerStream<std::set<int64_t>>> claimed_;

  std::mutex storeMutex_;  // Guards `cursors_` and the stored ids. Taken before `mutex_`.
  std::map<EventSource, Cursor> cursors_;
};

}  // namespace lvrx
