#include "chat/message/unreadledger.h"

#include <algorithm>

namespace lvrx {

void UnreadLedger::noteLiveArrival(const std::string& sessionId, int64_t eventSeqId,
                                   uint64_t seqId) {
  if (eventSeqId <= 0) return;
  const std::scoped_lock lock(mutex_);
  std::map<int64_t, uint64_t>& arrivals = arrivals_[sessionId];
  arrivals[eventSeqId] = seqId;
  if (arrivals.size() > kArrivalsKept) arrivals.erase(arrivals.begin());
}

std::optional<uint64_t> UnreadLedger::firstArrivalAfter(const std::string& sessionId,
                                                        int64_t eventSeqId) const {
  const std::scoped_lock lock(mutex_);
  const auto found = arrivals_.find(sessionId);
  if (found == arrivals_.end()) return std::nullopt;
  const auto later = found->second.upper_bound(eventSeqId);
  if (later == found->second.end()) return std::nullopt;
  return std::min_element(later, found->second.end(),
                          [](const auto& a, const auto& b) { return a.second < b.second; })
      ->second;
}

}  // namespace lvrx
