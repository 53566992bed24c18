#pragma once

#include <cstdint>
#include <string_view>

#include "chat/db/tdbaccess.h"

namespace lvrx {

// The last event sequence ids of an account, by domain: one of topic events and one of all others.
class DomainEventTable : public virtual DbAccess {
 public:
  // False when the domain has no row.
  bool getDomainEventSeqIds(std::string_view myQuarid, std::string_view domain, int64_t& lastSeqId,
                            int64_t& lastTopicEventSeqId);
  // Adds or replaces the row, whatever it held.
  bool saveDomainEventSeqIds(std::string_view myQuarid, std::string_view domain, int64_t lastSeqId,
                             int64_t lastTopicEventSeqId);
  // Both only raise the id of an existing row, and tell whether they did.
  bool updateLastSeqId(std::string_view myQuarid, std::string_view domain, int64_t seqId);
  bool updateLastTopicEventSeqId(std::string_view myQuarid, std::string_view domain, int64_t seqId);
};

}  // namespace lvrx
