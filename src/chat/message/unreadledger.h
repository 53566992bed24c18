// What the unread counts remember, in memory, of the messages that this process's pushes brought:
// which event brought each, so that a clear that a pull brings late covers only what came before.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace lvrx {

class UnreadLedger {
 public:
  // A message that a push brought, under the number of the event that brought it.
  void noteLiveArrival(const std::string& sessionId, int64_t eventSeqId, uint64_t seqId);
  // The lowest seqId of those that the session's pushes brought after the event `eventSeqId`:
  // what a clear of that event, come late by a pull, does not cover. None when there are none.
  std::optional<uint64_t> firstArrivalAfter(const std::string& sessionId, int64_t eventSeqId) const;

 private:
  // Live arrivals remembered for each session, the oldest forgotten first: a clear that comes later
  // than that many messages covers them.
  static constexpr size_t kArrivalsKept = 1024;

  mutable std::mutex mutex_;
  std::map<std::string, std::map<int64_t, uint64_t>> arrivals_;  // eventSeqId -> seqId
};

}  // namespace lvrx
