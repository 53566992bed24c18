#include "chat/client/eventcursors.h"

#include <algorithm>

#include "chat/db/tdbimpl.h"
#include "chat/model/quarid.h"

namespace lvrx {
namespace {

// Far more than a pull covers, which skips ahead when it is a few hundred events behind.
constexpr size_t kRememberedClaims = 2000;

bool readStoredIds(const EventSource& source, PerStream<int64_t>& ids) {
  return LVRXDBImpl::getInstance().getDomainEventSeqIds(source.account, source.gateway, ids.general,
                                                        ids.topic);
}

// A gateway without a row gets one that starts where the account's row stands.
PerStream<int64_t> storedIds(const EventSource& source) {
  PerStream<int64_t> ids;
  if (readStoredIds(source, ids)) return ids;
  LVRXDBImpl& db = LVRXDBImpl::getInstance();
  if (const QuaridPtr row = db.getQuarid(source.account)) {
    ids = {row->lastSeqId, row->lastTopicEventSeqId};
  }
  db.saveDomainEventSeqIds(source.account, source.gateway, ids.general, ids.topic);
  return ids;
}

void updateEventSeqId(const EventSource& source, EventStream stream, int64_t seqId) {
  if (seqId <= 0) return;
  LVRXDBImpl& db = LVRXDBImpl::getInstance();
  if (stream == EventStream::Topic) {
    db.updateLastTopicEventSeqId(source.account, source.gateway, seqId);
  } else {
    db.updateLastSeqId(source.account, source.gateway, seqId);
  }
}

}  // namespace

void EventCursors::noteLogin(const std::string& account, const std::string& gateway) {
  const std::lock_guard lock(mutex_);
  Account& entry = accounts_[account];
  entry.gateway = gateway;
  ++entry.gaps;
}

void EventCursors::noteDisconnect(const std::string& gateway) {
  const std::lock_guard lock(mutex_);
  for (auto& [address, account] : accounts_) {
    if (account.gateway == gateway) ++account.gaps;
  }
}

bool EventCursors::hasTriedLogin(const std::string& account) {
  const std::lock_guard lock(mutex_);
  return accounts_.contains(account);
}

bool EventCursors::claim(const EventSource& source, EventStream stream, int64_t seqId) {
  if (seqId <= 0) return true;
  const std::lock_guard lock(mutex_);
  std::set<int64_t>& claimed = claimed_[source][stream];
  const bool isNew = claimed.insert(seqId).second;
  if (claimed.size() > kRememberedClaims) claimed.erase(claimed.begin());
  return isNew;
}

void EventCursors::storePush(const EventSource& source, EventStream stream, int64_t seqId) {
  const std::lock_guard lock(storeMutex_);
  const auto cursor = cursors_.find(source);
  if (cursor == cursors_.end() || cursor->second.closedGaps != gapsOf(source.account)) {
    keepStart(source);
  }
  updateEventSeqId(source, stream, seqId);
}

EventCursors::Pull EventCursors::beginPull(const EventSource& source) {
  const std::lock_guard lock(storeMutex_);
  return {source, *keepStart(source).resumeFrom, gapsOf(source.account)};
}

void EventCursors::storePage(const EventSource& source, EventStream stream, int64_t seqId) {
  const std::lock_guard lock(storeMutex_);
  if (auto& resumeFrom = cursors_[source].resumeFrom) {
    (*resumeFrom)[stream] = std::max((*resumeFrom)[stream], seqId);
  }
  updateEventSeqId(source, stream, seqId);
}

void EventCursors::endPull(const Pull& pull) {
  const std::lock_guard lock(storeMutex_);
  if (pull.gaps != gapsOf(pull.source.account)) return;  // The connection broke meanwhile.
  cursors_[pull.source] = {.closedGaps = pull.gaps};
}

EventCursors::Cursor& EventCursors::keepStart(const EventSource& source) {
  Cursor& cursor = cursors_[source];
  if (!cursor.resumeFrom) cursor.resumeFrom = storedIds(source);
  return cursor;
}

uint64_t EventCursors::gapsOf(const std::string& account) {
  const std::lock_guard lock(mutex_);
  const auto found = accounts_.find(account);
  return found == accounts_.end() ? 0 : found->second.gaps;
}

}  // namespace lvrx
