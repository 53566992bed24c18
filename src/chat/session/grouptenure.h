// Whether a group is still the account's. Leaving it, being removed from it and its end forget the
// group on this device; upkeep that was asked for before, whose answer arrives after, must not
// bring it back. Every step that writes a group's session, rows or contact after a network answer
// takes a mark before it asks, and asks `heldSince` with it before and after it writes.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "common/terror.h"

namespace lvrx {

// The answer of a step whose group was forgotten after it asked the server.
TError groupLeftMeanwhile();

class GroupTenure {
 public:
  // A point in the sequence of forgets. Taken before the request whose answer is written.
  using Mark = uint64_t;

  // The tenure of the process: the session ids name the account, so one serves all.
  static GroupTenure& instance();

  Mark mark();

  // Call it before the group's rows are removed, so that a write that lands after the removal
  // finds the group forgotten and takes itself back.
  void forget(const std::string& sessionId);

  // False when the group was forgotten after `since`: what was asked for before then is not to be
  // written, and what was written is to be removed again.
  bool heldSince(const std::string& sessionId, Mark since) const;

 private:
  mutable std::mutex mutex_;
  Mark last_ = 0;
  std::map<std::string, Mark> forgotten_;  // By session id, the mark of the latest forget.
};

}  // namespace lvrx
