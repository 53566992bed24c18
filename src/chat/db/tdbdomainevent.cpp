#include "chat/db/tdbdomainevent.h"

namespace lvrx {
namespace {

constexpr std::string_view kTable = "QURID_DOMAIN_EVENT";

bool raiseSeqId(TChatDb& db, const std::string& column, std::string_view domain, int64_t seqId) {
  const sqlitedb::Sql isBehind("where domain = ? and " + column + " < ?", domain, seqId);
  return db.update(kTable, {{column, seqId}}, isBehind) > 0;
}

}  // namespace

bool DomainEventTable::getDomainEventSeqIds(std::string_view myQuarid, std::string_view domain,
                                            int64_t& lastSeqId, int64_t& lastTopicEventSeqId) {
  return chatDb(myQuarid).queryInto(
      {"select lastSeqId, lastTopicEventSeqId from QURID_DOMAIN_EVENT where domain = ?", domain},
      lastSeqId, lastTopicEventSeqId);
}

int64_t DomainEventTable::eventCursor(std::string_view myQuarid, std::string_view domain) {
  int64_t lastSeqId = 0;
  int64_t lastTopicEventSeqId = 0;
  return getDomainEventSeqIds(myQuarid, domain, lastSeqId, lastTopicEventSeqId) ? lastSeqId : 0;
}

bool DomainEventTable::saveDomainEventSeqIds(std::string_view myQuarid, std::string_view domain,
                                             int64_t lastSeqId, int64_t lastTopicEventSeqId) {
  const sqlitedb::ColumnMap row{
      {"domain", domain}, {"lastSeqId", lastSeqId}, {"lastTopicEventSeqId", lastTopicEventSeqId}};
  return chatDb(myQuarid).insertOrReplace(kTable, row) > 0;
}

bool DomainEventTable::updateLastSeqId(std::string_view myQuarid, std::string_view domain,
                                       int64_t seqId) {
  return raiseSeqId(chatDb(myQuarid), "lastSeqId", domain, seqId);
}

bool DomainEventTable::updateLastTopicEventSeqId(std::string_view myQuarid, std::string_view domain,
                                                 int64_t seqId) {
  return raiseSeqId(chatDb(myQuarid), "lastTopicEventSeqId", domain, seqId);
}

}  // namespace lvrx
