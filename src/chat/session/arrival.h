// The moment of an arrival. Whether a message counts as unread is `unread::countsOnArrival`'s
// decision (chat/db/unreadrule.h); this file gives it what the moment holds: whether the user has
// the message's session, thread or list on the screen, which only the caller knows, and whether
// the session is blacklisted, as stored here. Every path on which a message, a reply or a topic's
// reply arrives asks it before the row is stored.
#pragma once

#include <string>

#include "chat/db/unreadrule.h"
#include "chat/model/tmessage.h"

namespace lvrx {

// The moment for `message`, which arrives now. The session's status, or where it has no row yet its
// peer's contact's, says whether it is blacklisted; a clear kept here, whether it covers it.
unread::Moment arrivalMoment(const TMessage& message, bool isOpen);

// Decides the arrival of `message` and keeps the decision in the record, which is to be stored:
// one that would count but does not at this moment is marked read. True when it counts.
bool settleArrival(TMessage& message, bool isOpen);

}  // namespace lvrx
