/*
 * Works out, for each account, gateway and stream, the sequence id from which the next pull
 * starts, and stores it. Pushes come in through `queuePush` and `finishPush`, pulled pages through
 * `beginPull`, `storePage` and `endPull`; both ways meet in `advance`, which raises the highest
 * received id but stores no more than the id before the first queued push. Logins and disconnects
 * only raise a gap count, by which a finished push or pull tells whether events may have been
 * missed.
 */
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
  // `advance` comes here with 0 when nothing has been received or push 1 is still queued (1 - 1);
  // the stored id then stays as it is.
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
  // Replaces the former gateway, whose disconnects no longer count for this account.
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
  // Without a number an event can't be recognised again, so it counts as new each time.
  if (seqId <= 0) return true;
  const std::lock_guard lock(mutex_);
  std::set<int64_t>& claimed = claimed_[source][stream];
  const bool isNew = claimed.insert(seqId).second;
  // The set is ordered, so the lowest id goes: with 1 to 2000 claimed, claiming 2001 forgets 1.
  if (claimed.size() > kRememberedClaims) claimed.erase(claimed.begin());
  return isNew;
}

void EventCursors::release(const EventSource& source, EventStream stream, int64_t seqId) {
  const std::lock_guard lock(mutex_);
  if (const auto claims = claimed_.find(source); claims != claimed_.end()) {
    claims->second[stream].erase(seqId);
  }
}

void EventCursors::queuePush(const EventSource& source, EventStream stream, int64_t seqId) {
  const std::lock_guard lock(mutex_);
  if (seqId > 0) queued_.emplace(source, stream, seqId);
}

void EventCursors::finishPush(const EventSource& source, EventStream stream, int64_t seqId,
                              bool isInStream) {
  // Must come before `advance`, or this push's own id would hold the stored one back at `seqId -
  // 1`.
  unqueue(source, stream, seqId);
  const std::lock_guard lock(storeMutex_);
  if (!isInStream) {
    // The id itself doesn't count, but its leaving the queue may free the stored id, so 0 just has
    // that worked out again.
    if (seqId > 0 && cursors_.contains(source)) advance(source, stream, 0);
    return;
  }
  Cursor& cursor = cursorOf(source);
  // A push numbered far past what the gateway has given so far is handled, but no cursor moves to
  // it: the events numbered before it would never be pulled, nor any that follows it in the
  // gateway's own order.
  const int64_t given = std::max(cursor.received[stream], cursor.pushed[stream]);
  if (seqId > given + kEventNumberReach) {
    advance(source, stream, 0);
    return;
  }
  cursor.pushed[stream] = std::max(cursor.pushed[stream], seqId);
  // Before the first complete pull `closedGaps` is empty and equals no count. Then only the direct
  // successor counts: with 41 received, push 42 advances, while 44 waits in `pushed` for
  // `endPull`.
  const bool missedNone = cursor.closedGaps == gapsOf(source.account) ||
                          (seqId > 0 && seqId - 1 == cursor.received[stream]);
  advance(source, stream, missedNone ? seqId : 0);
}

EventCursors::Pull EventCursors::beginPull(const EventSource& source) {
  const std::lock_guard lock(storeMutex_);
  // The stored ids may lie behind `received` while a push is queued, so a pull can bring events
  // again that `claim` then turns away.
  return {source, storedIds(source), gapsOf(source.account)};
}

void EventCursors::storePage(const EventSource& source, EventStream stream, int64_t seqId) {
  const std::lock_guard lock(storeMutex_);
  advance(source, stream, seqId);
}

void EventCursors::endPull(const Pull& pull) {
  const std::lock_guard lock(storeMutex_);
  if (pull.gaps != gapsOf(pull.source.account)) return;  // The connection broke meanwhile.
  Cursor& cursor = cursorOf(pull.source);
  cursor.closedGaps = pull.gaps;
  for (const EventStream stream : kEventStreams)
    advance(pull.source, stream, cursor.pushed[stream]);
}

EventCursors::Cursor& EventCursors::cursorOf(const EventSource& source) {
  const auto [cursor, isNew] = cursors_.try_emplace(source);
  // Read from the database only once; from then on `received` may run ahead of the stored id.
  if (isNew) cursor->second.received = storedIds(source);
  return cursor->second;
}

void EventCursors::advance(const EventSource& source, EventStream stream, int64_t received) {
  int64_t& highest = cursorOf(source).received[stream];
  highest = std::max(highest, received);
  const std::optional<int64_t> queued = firstQueued(source, stream);
  // With 50 received and pushes 47 and 49 queued, 46 is stored; finishing 47 makes it 48, and
  // finishing 49 makes it 50.
  updateEventSeqId(source, stream, queued ? std::min(highest, *queued - 1) : highest);
}

void EventCursors::unqueue(const EventSource& source, EventStream stream, int64_t seqId) {
  const std::lock_guard lock(mutex_);
  // Takes out a single entry, so an id queued twice holds the cursor until both are finished.
  queued_.extract({source, stream, seqId});
}

std::optional<int64_t> EventCursors::firstQueued(const EventSource& source, EventStream stream) {
  const std::lock_guard lock(mutex_);
  // Queued ids are above 0, so this finds the lowest one of this stream or, if it has none, an
  // entry of another stream or source, which the last line rules out.
  const auto first = queued_.lower_bound({source, stream, 0});
  if (first == queued_.end()) return std::nullopt;
  const auto& [itsSource, itsStream, seqId] = *first;
  return itsSource == source && itsStream == stream ? std::optional(seqId) : std::nullopt;
}

uint64_t EventCursors::gapsOf(const std::string& account) {
  const std::lock_guard lock(mutex_);
  const auto found = accounts_.find(account);
  // `noteLogin` makes the count at least 1, so 0 means that the account has not tried to log in.
  return found == accounts_.end() ? 0 : found->second.gaps;
}

}  // namespace lvrx
