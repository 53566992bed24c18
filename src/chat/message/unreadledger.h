// What the unread counts need to remember of the messages this process has seen. A count rises
// only when a message arrives, by push or by pull; a fetch from the server brings history, and a
// message that is news still arrives after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_set>

namespace lvrx {

class UnreadLedger {
 public:
  // A message that a fetch stored first: if it arrives later, the arrival counts it.
  void noteFetched(const std::string& msgId);
  // True, once, for a message noted by noteFetched that has not arrived since.
  bool takeFetched(const std::string& msgId);

  // A message that a push brought, under the number of the event that brought it.
  void noteLiveArrival(const std::string& sessionId, int64_t eventSeqId, uint64_t seqId);
  // The lowest seqId of those that the session's pushes brought after the event `eventSeqId`:
  // what a clear of that event, come late by a pull, does not cover. None when there are none.
  std::optional<uint64_t> firstArrivalAfter(const std::string& sessionId, int64_t eventSeqId) const;

 private:
  // Fetches remembered, the oldest forgotten first. A message fetched before that many others
  // that still arrives is not counted, until the server's count is taken again.
  static constexpr size_t kFetchedKept = 4096;

  // Live arrivals remembered for each session, the oldest forgotten first: a clear that comes later
  // than that many messages covers them.
  static constexpr size_t kArrivalsKept = 1024;

  mutable std::mutex mutex_;
  std::unordered_set<std::string> fetched_;
  std::deque<std::string> fetchOrder_;
  std::map<std::string, std::map<int64_t, uint64_t>> arrivals_;  // eventSeqId -> seqId
};

}  // namespace lvrx
