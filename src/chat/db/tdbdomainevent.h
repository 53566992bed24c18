#pragma once

#include <cstdint>
#include <string_view>

#include "chat/db/tdbaccess.h"

namespace lvrx {

// How far past an account's cursor an event's number may be and keep its gateway's order. A number
// beyond it is one that the gateway jumped to.
inline constexpr int64_t kEventNumberReach = 1'000'000;

// The last event sequence ids of an account, by domain: one of topic events and one of all others.
class DomainEventTable : public virtual DbAccess {
 public:
  // False when the domain has no row.
  bool getDomainEventSeqIds(std::string_view myQuarid, std::string_view domain, int64_t& lastSeqId,
                            int64_t& lastTopicEventSeqId);
  // How far the account's events from `domain`, other than topic events, have been handled: 0 when
  // the domain has no row.
  int64_t eventCursor(std::string_view myQuarid, std::string_view domain);
  // Adds or replaces the row, whatever it held.
  bool saveDomainEventSeqIds(std::string_view myQuarid, std::string_view domain, int64_t lastSeqId,
                             int64_t lastTopicEventSeqId);
  // Both only raise the id of an existing row, and tell whether they did.
  bool updateLastSeqId(std::string_view myQuarid, std::string_view domain, int64_t seqId);
  bool updateLastTopicEventSeqId(std::string_view myQuarid, std::string_view domain, int64_t seqId);
};

}  // namespace lvrx
