// The status bits that were changed on purpose, by this device or by a push from another, while a
// list from the server may have been on its way. Such a list shows the bits as they were when the
// server took it, so a change that came later must not be undone by it.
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

  // Remembers that the `bits` of the session were set as they are in `status`. Call it before the
  // change is written, so that a list written after the change sees it. Gives the change's mark.
  Mark note(const std::string& sessionId, int32_t bits, int32_t status);

  // Takes back the change noted at `noted`, which did not take effect: a list then shows those of
  // its bits that were not changed since as the server has them.
  void forget(const std::string& sessionId, Mark noted);

  // `status` with the session's bits that were changed after `since` as they were changed.
  using Keep = std::function<int32_t(const std::string& sessionId, int32_t status)>;

  // Calls `write` with the Keep of a list asked for at `since`. No change is noted meanwhile, so
  // one that is noted later is written after `write`'s.
  void writeListed(Mark since, const std::function<void(const Keep&)>& write) const;

  // The same for a list of one session: calls `write` with the kept status.
  void writeListed(const std::string& sessionId, Mark since, int32_t status,
                   const std::function<void(int32_t)>& write) const;

 private:
  // The latest change of a bit, and the one before, which stands again when the latest is
  // forgotten: by mark, whether the bit was set.
  using Changes = std::map<Mark, bool>;

  int32_t kept(const std::string& sessionId, Mark since, int32_t status) const;

  mutable std::mutex mutex_;
  Mark last_ = 0;
  // By session, then by bit.
  std::map<std::string, std::map<int32_t, Changes>> changes_;
};

}  // namespace lvrx
