#include "chat/session/statuschanges.h"

#include <iterator>

#include "chat/model/statusbits.h"

namespace lvrx {

StatusChanges::Mark StatusChanges::mark() const {
  const std::scoped_lock lock(mutex_);
  return last_;
}

StatusChanges::Mark StatusChanges::note(const std::string& sessionId, int32_t bits,
                                        int32_t status) {
  const std::scoped_lock lock(mutex_);
  ++last_;
  for (int32_t bit = 1; bit != 0 && bit <= bits; bit <<= 1) {
    if (!hasStatus(bits, bit)) continue;
    Changes& changes = changes_[sessionId][bit];
    if (changes.size() > 1) changes.erase(changes.begin());
    changes[last_] = hasStatus(status, bit);
  }
  return last_;
}

void StatusChanges::forget(const std::string& sessionId, Mark noted) {
  const std::scoped_lock lock(mutex_);
  const auto found = changes_.find(sessionId);
  if (found == changes_.end()) return;
  auto& bits = found->second;
  for (auto bit = bits.begin(); bit != bits.end();) {
    bit->second.erase(noted);
    bit = bit->second.empty() ? bits.erase(bit) : std::next(bit);
  }
  if (bits.empty()) changes_.erase(found);
}

int32_t StatusChanges::kept(const std::string& sessionId, Mark since, int32_t status) const {
  if (const auto found = changes_.find(sessionId); found != changes_.end()) {
    for (const auto& [bit, changes] : found->second) {
      const auto& [mark, on] = *changes.rbegin();
      if (mark > since) status = withStatus(status, bit, on);
    }
  }
  return status;
}

void StatusChanges::writeListed(Mark since, const std::function<void(const Keep&)>& write) const {
  const std::scoped_lock lock(mutex_);
  write(
      [&](const std::string& sessionId, int32_t status) { return kept(sessionId, since, status); });
}

void StatusChanges::writeListed(const std::string& sessionId, Mark since, int32_t status,
                                const std::function<void(int32_t)>& write) const {
  const std::scoped_lock lock(mutex_);
  write(kept(sessionId, since, status));
}

}  // namespace lvrx
