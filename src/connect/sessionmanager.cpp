/*
 * Keeps long sessions by address and short ones by packet id, in two tables with a mutex each. A
 * new session enters its table and goes to the caller, carrying a function that later removes it
 * again. Removal takes the entry out under the lock and ends the session after unlocking. For
 * short sessions it also wakes the threads that wait for a place or for their packet id.
 */
#include "connect/sessionmanager.h"

#include <limits>

#include "common/settings.h"
#include "common/text.h"
#include "connect/connectionsession.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

std::optional<SessionManager::HostAndPort> parseOrComplain(const std::string& address) {
  auto parsed = SessionManager::parseAddress(address);
  if (!parsed) LOG_ERROR << SessionPrefix{} << "failed to parse valid address:" << address;
  return parsed;
}

}  // namespace

SessionManager::SessionManager() {
  timings_.pingInterval = std::chrono::seconds(settings::kPingInterval.value());
}

SessionManager& SessionManager::getInstance() {
  // Not deleted at exit, because the sessions' remove functions hold a pointer to it.
  static auto* const instance = new SessionManager;
  return *instance;
}

std::optional<SessionManager::HostAndPort> SessionManager::parseAddress(std::string_view address) {
  const size_t colon = address.find(':');
  if (colon == address.npos) return std::nullopt;
  const int port = toInt(address.substr(colon + 1));
  // Checked as an int before narrowing: 65537 would otherwise turn into port 1.
  if (port < 1 || port > std::numeric_limits<uint16_t>::max()) return std::nullopt;
  return HostAndPort{std::string(address.substr(0, colon)), static_cast<uint16_t>(port)};
}

SessionManager::SessionPtr SessionManager::findLongConnectionSession(const std::string& address) {
  std::lock_guard lock(longMutex_);
  const auto entry = longSessions_.find(address);
  return entry == longSessions_.end() ? nullptr : entry->second;
}

SessionManager::SessionPtr SessionManager::obtainLongConnectionSession(
    const std::string& address, ConnectionSessionCallback& callback, bool needLogin) {
  const auto parsed = parseOrComplain(address);
  if (!parsed) return nullptr;

  // Held from the lookup to the insertion, so that two callers with one address share a session.
  // An existing session is returned as it is, and the callback and login flag passed here are then
  // ignored.
  std::lock_guard lock(longMutex_);
  if (const auto entry = longSessions_.find(address); entry != longSessions_.end()) {
    return entry->second;
  }
  ConnectionSession::Options options{
      .host = parsed->host,
      .port = parsed->port,
      .needLogin = needLogin,
      .timings = timings_,
      .remove = [this, address] { removeLongConnectionSession(address); },
  };
  // The right side is evaluated first, so a constructor that throws leaves no null entry in the
  // table.
  return longSessions_[address] = std::make_shared<ConnectionSession>(std::move(options), callback);
}

SessionManager::SessionPtr SessionManager::createShortConnectionSession(
    const std::string& address, const std::string& packetId, bool needLogin,
    ConnectionSessionCallback& callback) {
  const auto parsed = parseOrComplain(address);
  if (!parsed) return nullptr;

  const SessionPrefix prefix{packetId};
  std::unique_lock lock(shortMutex_);
  const auto isTaken = [&] { return shortSessions_.contains(packetId); };
  // A finished session is removed on another thread, and its id may be wanted again at once.
  const auto mayGoOn = [&] {
    return isTaken() ? !shortSessions_.at(packetId)->isDeleted()
                     : shortSessions_.size() < kMaxShortSessions;
  };
  if (!shortRoom_.wait_for(lock, timings_.shortRoom, mayGoOn)) {
    LOG_ERROR << prefix << "createShortConnectionSession timeout.";
    return nullptr;
  }
  if (isTaken()) {
    LOG_ERROR << prefix << "createShortConnectionSession failed, Same packetId only send once";
    return nullptr;
  }

  ConnectionSession::Options options{
      .host = parsed->host,
      .port = parsed->port,
      .packetId = packetId,
      .needLogin = needLogin,
      .isShortLink = true,
      .timings = timings_,
      .remove = [this, packetId] { removeShortConnectionSession(packetId); },
  };
  auto session = std::make_shared<ConnectionSession>(std::move(options), callback);
  shortSessions_.emplace(packetId, session);
  LOG_INFO << prefix << "ShortConnectionSession created size:" << shortSessions_.size()
           << " total_created " << ++shortCreatedTotal_;
  return session;
}

void SessionManager::removeLongConnectionSession(const std::string& address) {
  std::unique_lock lock(longMutex_);
  // Extracting keeps the session alive in `entry` after the table has let go of it. A second
  // removal gets an empty handle and does nothing.
  const auto entry = longSessions_.extract(address);
  lock.unlock();
  if (entry) entry.mapped()->UnInit();
}

void SessionManager::removeShortConnectionSession(const std::string& packetId) {
  std::unique_lock lock(shortMutex_);
  const auto entry = shortSessions_.extract(packetId);
  if (!entry) return;
  LOG_INFO << SessionPrefix{packetId}
           << "ShortConnectionSession removed size:" << shortSessions_.size();
  lock.unlock();
  // Wakes all waiters because their conditions differ: one may need this very id and another just
  // a place, so a single wake-up could reach a thread that cannot go on.
  shortRoom_.notify_all();
  entry.mapped()->UnInit();
}

void SessionManager::reconnectAll() {
  // The lock stays held during the calls, as in the two methods below, so nothing they run on this
  // thread may enter a method that takes longMutex_.
  std::lock_guard lock(longMutex_);
  for (const auto& [address, session] : longSessions_) session->tryConnect(true);
}

void SessionManager::netChanged(NetworkType type) {
  std::lock_guard lock(longMutex_);
  for (const auto& [address, session] : longSessions_) session->netChanged(type);
}

void SessionManager::foregroundChanged(bool foreground) {
  std::lock_guard lock(longMutex_);
  for (const auto& [address, session] : longSessions_) session->foregroundChanged(foreground);
}

}  // namespace lvrx
