// Whether a group is still the account's. Leaving it, being removed from it and its end forget the
// group on this device; upkeep that was asked for before, whose answer arrives after, must not
// bring it back. Every step that writes a group's session, rows or contact after a network answer
// takes a mark before it asks, and asks `heldSince` with it before and after it writes. Coming
// back holds the group again; the clean-up after a forget asks `heldAfter`, so that it does not
// take away what a rejoin wrote meanwhile.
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

  // Call it when the server answers that the account is in the group, before its contact is
  // written.
  void hold(const std::string& sessionId);

  // True when the group was held again after `since`: a clean-up that began then writes nothing.
  bool heldAfter(const std::string& sessionId, Mark since) const;

  // True when the latest word of the group in this process is that the account is not in it.
  bool left(const std::string& sessionId) const;

  // Call it when the server could not say whether the account is in the group. Until a later word,
  // `unanswered` is true, so that the messages of a pull do not each wait for the same failure.
  void noAnswer(const std::string& sessionId);
  bool unanswered(const std::string& sessionId) const;

 private:
  struct Marks {
    Mark forgotten = 0;   // The latest forget.
    Mark held = 0;        // The latest hold.
    Mark unanswered = 0;  // The latest request that the server did not answer.
  };

  mutable std::mutex mutex_;
  Mark last_ = 0;
  std::map<std::string, Marks> groups_;  // By session id.
};

}  // namespace lvrx
