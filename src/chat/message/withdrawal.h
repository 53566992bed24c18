// What a revoke, a burn and a delete do to the stored rows. Each step is one transaction, because
// the user's command and the event that reports it may run side by side.
#pragma once

#include <optional>
#include <string>

#include "chat/model/tmessage.h"

namespace lvrx {

inline constexpr const char* kErasedContent = "{}";

// The stored message that a withdrawal (`state`) reaches. Events of one message can reach a device
// out of order: one that is not stored yet takes the state when it is stored, and this gives null.
MessagePtr findOrRemember(const std::string& sessionId, const std::string& msgId,
                          AliveStatus state);

// A message leaves the counters when it is first withdrawn, so it must not lower them again.
inline bool isWithdrawn(const TMessage& message) {
  return message.aliveStatus == AliveStatus::Revoked ||
         message.aliveStatus == AliveStatus::Burned || message.aliveStatus == AliveStatus::Deleted;
}

// Moves the message to `state`, except that a deleted one stays so and a revoked or burned one in
// the trash stays there until it is restored. A `content` replaces its whole
// body. Answers the message as it was before; null when it is not stored or could not be written.
MessagePtr withdrawMessage(const std::string& sessionId, const std::string& msgId,
                           AliveStatus state, const std::optional<std::string>& content);

// What becomes of a thread's unread replies when it loses one: they fall when it was unread.
enum class UnreadReplies { Keep, Lower };

// Take one reply off the counters of its parent message, or of its topic. Neither falls below 0.
void uncountAtParent(const TMessage& reply, UnreadReplies unread);
void uncountAtTopic(const TMessage& reply, UnreadReplies unread);

}  // namespace lvrx
