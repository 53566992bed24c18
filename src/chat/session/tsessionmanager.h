#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "chat/model/tsession.h"

namespace lvrx {

class IClient;

inline constexpr int kErrNoSuchSession = 10007;

// Where session records come from. The rows are the only state: every record is a fresh copy that
// belongs to the caller, and any thread may call anything. An account without a database gives
// null, false or 0.
class TSessionManager {
 public:
  TSessionManager() = delete;

  // The stored session or topic, or null.
  static SessionPtr findSession(const std::string& sessionId);

  // The same, but with `create` a missing session other than a topic's is made and stored. What
  // the contacts or the address directory know of the peer overrules `chatType` and `status`;
  // asking the directory may block. A group that was expected to be a single chat is not stored.
  static SessionPtr getSession(IClient& client, const std::string& sessionId, ChatType chatType,
                               int32_t status, bool create);

  static void removeSession(const std::string& sessionId) { deleteSessionRow(sessionId); }

  // Over the sessions that are not muted.
  static int getTotalUnreadCount(const std::string& myQuarid);

  // Appends the sessions of each account in turn, without topics. False for no account, and at the
  // first one without a database.
  static bool loadSessionList(const std::vector<std::string>& myQuarids, SessionList& sessions,
                              ArchiveStatus filter);

  // Single rows of the Session table.
  static SessionPtr loadSession(const std::string& sessionId);
  static bool deleteSessionRow(const std::string& sessionId);
  static bool updateSessionRow(const std::string& sessionId,
                               const std::map<std::string, std::string>& columns);
};

// Replaces the sessions' whole rows, which undoes what others wrote since the records were read.
// With `fill` each first takes the newest stored message as its last. True when all were written.
bool loadSessionsLastMessage(const SessionList& sessions, bool fill);

inline void loadLastMessage(const SessionPtr& session, bool fill) {
  loadSessionsLastMessage({session}, fill);
}

}  // namespace lvrx
