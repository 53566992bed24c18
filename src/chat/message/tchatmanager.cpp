/*
 * Sets up the chat manager's shared state and handles its listeners, login time and per-session
 * check for stale sends. That check runs once for each session until `takeBackSession` removes the
 * session and clears its entry.
 */
#include "chat/message/tchatmanager.h"

#include "chat/db/tdbimpl.h"
#include "chat/session/tsessionmanager.h"
#include "common/clock.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

constexpr int kContactWorkers = 2;
constexpr int kLeftOverWorkers = 2;  // Accounts whose left-over announce may run side by side.

}  // namespace

TChatManagerImpl::TChatManagerImpl(IClient& client)
    : client_(client),
      db_(LVRXDBImpl::getInstance()),
      listeners_(client),
      startTime_(nowMillis()),
      contactQueue_(kContactWorkers, "create or update contact"),
      leftOverQueue_(kLeftOverWorkers, "announce left over") {}

// The body runs before any member is destroyed, so the flag is already set when the queues go.
TChatManagerImpl::~TChatManagerImpl() { stopping_ = true; }

void TChatManagerImpl::addListener(std::shared_ptr<IChatListener> listener) {
  listeners_.add(std::move(listener));
}

void TChatManagerImpl::removeListener(const std::shared_ptr<IChatListener>& listener) {
  listeners_.remove(listener);
}

void TChatManagerImpl::setLoginTimestamp() { loginTimestamp_ = nowMillis(); }

void TChatManagerImpl::failStaleSends(const std::string& sessionId) {
  const std::lock_guard lock(checkedSessionsMutex_);
  // Only the first insertion succeeds. The lock stays held during the update, so a concurrent
  // caller returns after it has finished.
  if (checkedSessions_.insert(sessionId).second) {
    db_.markTimedOutMessagesFailed(sessionId, startTime_);
  }
}

void TChatManagerImpl::endReplyCountSync(const std::string& sessionId) {
  const std::lock_guard lock(checkedSessionsMutex_);
  checkedSessions_.erase(sessionId);
}

void TChatManagerImpl::takeBackSession(const std::string& sessionId) {
  TSessionManager::removeSession(sessionId);
  if (!db_.removeSessionMessages(sessionId))
    LOG_ERROR << "could not remove the rows of " << sessionId;
  // Runs even if removing the rows failed, so a session that comes back is checked again.
  endReplyCountSync(sessionId);
}

}  // namespace lvrx
