// The stored rows that a revoke, a burn or a delete reaches, changed as `applyWithdrawal` says.
// Each step is one transaction, because the user's command and the event that reports it may run
// side by side.
#pragma once

#include <string>

#include "chat/db/withdrawalrule.h"
#include "chat/model/tmessage.h"

namespace lvrx {

// The stored message that a withdrawal (`state`) reaches. Events of one message can reach a device
// out of order: one that is not stored yet takes the state when it is stored, and this gives null.
MessagePtr findOrRemember(const std::string& sessionId, const std::string& msgId,
                          AliveStatus state);

// A message leaves the counters when it is first withdrawn, so it must not lower them again.
inline bool isWithdrawn(const TMessage& message) { return isTakenBack(message.aliveStatus); }

// What a withdrawal found: the stored message as it was before, null when it is not stored or the
// change could not be written; and whether the withdrawal changed it, which a repeat does not, nor
// a burn of a message that is not to be read once.
struct Withdrawn {
  MessagePtr before;
  bool changed = false;
};

// Gives the stored message what `state` leaves of it (`applyWithdrawal`).
Withdrawn withdrawMessage(const std::string& sessionId, const std::string& msgId, AliveStatus state,
                          WithdrawnBy by = WithdrawnBy::Notice);

// Takes one reply, as it was stored before it was withdrawn, off the counters of its thread (its
// parent message, or its topic) when the rule says it leaves them (`takeReplyOffThread`). Its
// thread's unread count falls only when the reply counted there.
void uncountReply(const TMessage& reply);

}  // namespace lvrx
