// The status bits that were changed on purpose, by this device or by a push from another, while a
// session list may have been on its way from the server. Such a list shows the bits as they were
// when the server took it, so a change that came later must not be undone by it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace lvrx {

class StatusChanges {
 public:
  // A point in the sequence of changes. Taken before a list is asked for.
  using Mark = uint64_t;
  Mark mark() const;

  // Remembers that `bit` of the session was set to `on`. Call it before the change is written, so
  // that a list written after the change sees it.
  void note(const std::string& sessionId, int32_t bit, bool on);

  // Calls `write` with `status`, in which the bits changed after `since` are as they were changed.
  // No change is noted meanwhile, so one that is noted later is written after `write`'s.
  void writeListed(const std::string& sessionId, Mark since, int32_t status,
                   const std::function<void(int32_t)>& write) const;

 private:
  struct Change {
    Mark mark = 0;
    bool on = false;
  };

  mutable std::mutex mutex_;
  Mark last_ = 0;
  // By session, then by bit: the latest change of each.
  std::map<std::string, std::map<int32_t, Change>> changes_;
};

}  // namespace lvrx
