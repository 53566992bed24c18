/*
 * Keeps deliberate changes of status bits from being undone by an older session list, by numbering
 * each change and comparing it with the mark taken before the list was requested.
 */
#include "chat/message/statuschanges.h"

#include "chat/model/statusbits.h"

namespace lvrx {

StatusChanges::Mark StatusChanges::mark() const {
  const std::scoped_lock lock(mutex_);
  return last_;
}

void StatusChanges::note(const std::string& sessionId, int32_t bit, bool on) {
  const std::scoped_lock lock(mutex_);
  changes_[sessionId][bit] = {.mark = ++last_, .on = on};
}

void StatusChanges::writeListed(const std::string& sessionId, Mark since, int32_t status,
                                const std::function<void(int32_t)>& write) const {
  const std::scoped_lock lock(mutex_);
  if (const auto found = changes_.find(sessionId); found != changes_.end()) {
    for (const auto& [bit, change] : found->second) {
      if (change.mark > since) status = withStatus(status, bit, change.on);
    }
  }
  // Runs with the mutex held, so `write` must not call `mark` or `note` on this object: the mutex
  // is not recursive.
  write(status);
}

}  // namespace lvrx
