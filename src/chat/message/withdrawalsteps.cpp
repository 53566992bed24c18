#include "chat/message/withdrawalsteps.h"

#include "chat/db/tdbimpl.h"
#include "chat/message/messagestore.h"
#include "common/ids.h"

namespace lvrx {

Withdrawn withdrawMessage(const std::string& sessionId, const std::string& msgId, AliveStatus state,
                          WithdrawnBy by) {
  LVRXDBImpl& db = LVRXDBImpl::getInstance();
  Withdrawn found;
  bool unchanged = false;
  found.changed = db.inTransaction(sessionOwner(sessionId), [&] {
    found.before = findStoredMessage(sessionId, msgId);
    if (!found.before) return false;
    const auto after = std::make_shared<TMessage>(*found.before);
    unchanged = !applyWithdrawal(*after, state, by);
    if (unchanged) return false;
    if (staysInTrash(*found.before, state) && !db.withdrawInTrash(sessionId, msgId, state)) {
      return false;
    }
    return storeColumns(after,
                        {MessageColumn::AliveStatus, MessageColumn::Content, MessageColumn::Ext});
  });
  if (!found.changed && !unchanged) found.before = nullptr;
  return found;
}

MessagePtr findOrRemember(const std::string& sessionId, const std::string& msgId,
                          AliveStatus state) {
  LVRXDBImpl& db = LVRXDBImpl::getInstance();
  MessagePtr stored;
  // The look and the note are one step, so that a store of the message comes before or after both.
  db.inTransaction(sessionOwner(sessionId), [&] {
    stored = findStoredMessage(sessionId, msgId);
    return stored || db.rememberWithdrawal(sessionId, msgId, state);
  });
  return stored;
}

void uncountReply(const TMessage& reply) { LVRXDBImpl::getInstance().takeReplyOffThread(reply); }

}  // namespace lvrx
