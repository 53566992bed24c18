// What a revoke, a burn and a delete do to the stored rows. Each step is one transaction, because
// the user's command and the event that reports it may run side by side.
#pragma once

#include <string>
#include <string_view>

#include "chat/db/withdrawalrule.h"
#include "chat/model/tmessage.h"

namespace lvrx {

// The stored message that a withdrawal (`state`) reaches. Events of one message can reach a device
// out of order: one that is not stored yet takes the state when it is stored, and this gives null.
MessagePtr findOrRemember(const std::string& sessionId, const std::string& msgId,
                          AliveStatus state);

// A message leaves the counters when it is first withdrawn, so it must not lower them again.
inline bool isWithdrawn(const TMessage& message) {
  return message.aliveStatus == AliveStatus::Revoked ||
         message.aliveStatus == AliveStatus::Burned || message.aliveStatus == AliveStatus::Deleted;
}

// Gives the stored message what `state` leaves of it (`applyWithdrawal`, with the body `erased`).
// Answers the message as it was before; null when it is not stored or could not be written.
MessagePtr withdrawMessage(const std::string& sessionId, const std::string& msgId,
                           AliveStatus state, WithdrawnBy by = WithdrawnBy::Notice,
                           std::string_view erased = kErasedContent);

// Take one live reply, as it was stored before it was withdrawn, off the reply count of its parent
// message, or of its topic, which never falls below 0. The thread's unread count is recounted from
// its replies by the write. A write that fails is logged.
void uncountAtParent(const TMessage& reply);
void uncountAtTopic(const TMessage& reply);

}  // namespace lvrx
