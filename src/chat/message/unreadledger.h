// What the unread counts need to remember of the messages this process has seen. A count rises
// only when a message arrives, by push or by pull; a fetch from the server brings history, and a
// message that is news still arrives after it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <unordered_set>

namespace lvrx {

class UnreadLedger {
 public:
  // A message that a fetch stored first: if it arrives later, the arrival counts it.
  void noteFetched(const std::string& msgId);
  // True, once, for a message noted by noteFetched that has not arrived since.
  bool takeFetched(const std::string& msgId);

  // An arrival that raised its session's count.
  void noteCounted(const std::string& sessionId);
  // How many arrivals have raised each session's count so far.
  std::map<std::string, uint64_t> countedSoFar() const;

 private:
  // Fetches remembered, the oldest forgotten first. A message fetched before that many others
  // that still arrives is not counted, until the server's count is taken again.
  static constexpr size_t kFetchedKept = 4096;

  mutable std::mutex mutex_;
  std::unordered_set<std::string> fetched_;
  std::deque<std::string> fetchOrder_;
  std::map<std::string, uint64_t> counted_;
};

}  // namespace lvrx
