#include "chat/session/grouptenure.h"

#include "common/errorcodes.h"

namespace lvrx {

TError groupLeftMeanwhile() { return {kErrFailed, "the group was left meanwhile"}; }

// Never destroyed: the task queues' workers outlive static destructors and still ask it at exit.
GroupTenure& GroupTenure::instance() {
  static auto& tenure = *new GroupTenure;
  return tenure;
}

GroupTenure::Mark GroupTenure::mark() {
  const std::scoped_lock lock(mutex_);
  return ++last_;
}

void GroupTenure::forget(const std::string& sessionId) {
  const std::scoped_lock lock(mutex_);
  groups_[sessionId].forgotten = ++last_;
}

bool GroupTenure::heldSince(const std::string& sessionId, Mark since) const {
  const std::scoped_lock lock(mutex_);
  const auto found = groups_.find(sessionId);
  return found == groups_.end() || found->second.forgotten < since;
}

void GroupTenure::hold(const std::string& sessionId) {
  const std::scoped_lock lock(mutex_);
  groups_[sessionId].held = ++last_;
}

bool GroupTenure::heldAfter(const std::string& sessionId, Mark since) const {
  const std::scoped_lock lock(mutex_);
  const auto found = groups_.find(sessionId);
  return found != groups_.end() && found->second.held > since;
}

bool GroupTenure::left(const std::string& sessionId) const {
  const std::scoped_lock lock(mutex_);
  const auto found = groups_.find(sessionId);
  return found != groups_.end() && found->second.forgotten > found->second.held;
}

void GroupTenure::noAnswer(const std::string& sessionId) {
  const std::scoped_lock lock(mutex_);
  groups_[sessionId].unanswered = ++last_;
}

bool GroupTenure::unanswered(const std::string& sessionId) const {
  const std::scoped_lock lock(mutex_);
  const auto found = groups_.find(sessionId);
  if (found == groups_.end()) return false;
  const Marks& marks = found->second;
  return marks.unanswered > marks.forgotten && marks.unanswered > marks.held;
}

}  // namespace lvrx
