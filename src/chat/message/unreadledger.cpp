#include "chat/message/unreadledger.h"

namespace lvrx {

void UnreadLedger::noteFetched(const std::string& msgId) {
  const std::scoped_lock lock(mutex_);
  if (!fetched_.insert(msgId).second) return;
  fetchOrder_.push_back(msgId);
  if (fetchOrder_.size() <= kFetchedKept) return;
  fetched_.erase(fetchOrder_.front());
  fetchOrder_.pop_front();
}

bool UnreadLedger::takeFetched(const std::string& msgId) {
  const std::scoped_lock lock(mutex_);
  return fetched_.erase(msgId) > 0;
}

void UnreadLedger::noteCounted(const std::string& sessionId) {
  const std::scoped_lock lock(mutex_);
  ++counted_[sessionId];
}

std::map<std::string, uint64_t> UnreadLedger::countedSoFar() const {
  const std::scoped_lock lock(mutex_);
  return counted_;
}

}  // namespace lvrx
