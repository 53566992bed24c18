#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "connect/linktypes.h"
#include "connect/sessiontimings.h"

namespace lvrx {

class ConnectionSession;
class ConnectionSessionCallback;

// Owns the sessions: a long one for each gateway address, and a short one for each request that
// asked for it. Whoever receives a new session starts it. Thread-safe.
class SessionManager {
 public:
  static constexpr size_t kMaxShortSessions = 32;

  using SessionPtr = std::shared_ptr<ConnectionSession>;

  struct HostAndPort {
    std::string host;
    uint16_t port = 0;
  };

  static SessionManager& getInstance();

  // Splits at the first colon. Empty unless a number from 1 to 65535 follows it.
  static std::optional<HostAndPort> parseAddress(std::string_view address);

  // Replaces the default timings. Call it while no other thread makes a session.
  void setTimings(const SessionTimings& timings) { timings_ = timings; }

  SessionPtr findLongConnectionSession(const std::string& address);

  // The existing session of that address text or a new one; null for a malformed address.
  SessionPtr obtainLongConnectionSession(const std::string& address,
                                         ConnectionSessionCallback& callback, bool needLogin);

  // Waits for a free place when there is none. Null when none comes, for a malformed address, and
  // while the packet id has another session that is not finished.
  SessionPtr createShortConnectionSession(const std::string& address, const std::string& packetId,
                                          bool needLogin, ConnectionSessionCallback& callback);

  // These end the session, and so cannot run on its receive thread.
  void removeLongConnectionSession(const std::string& address);
  void removeShortConnectionSession(const std::string& packetId);

  // For every long session.
  void reconnectAll();
  void netChanged(NetworkType type);
  void foregroundChanged(bool foreground);

 private:
  using Table = std::map<std::string, SessionPtr>;

  SessionManager();  // The ping interval comes from the settings.

  SessionTimings timings_;

  std::mutex longMutex_;
  Table longSessions_;

  std::mutex shortMutex_;
  std::condition_variable shortRoom_;
  Table shortSessions_;
  uint64_t shortCreatedTotal_ = 0;
};

}  // namespace lvrx
