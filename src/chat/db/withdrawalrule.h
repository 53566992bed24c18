// What a revoke, a burn or a delete does to a message. This file alone decides it, for a stored row
// (`withdrawMessage`) and for a message whose withdrawal came before it
// (`MessageTables::takeWithdrawal`), so that a message ends the same whichever came first.
#pragma once

#include <string_view>

#include "chat/model/tmessage.h"

namespace lvrx {

inline constexpr const char* kErasedContent = "{}";

// Whether `message` stays in the trash: a revoke or a burn reaches it there, but only a restore
// brings it back, with the state that the trash keeps for it.
bool staysInTrash(const TMessage& message, AliveStatus state);

// Where a withdrawal comes from: the user's own command on this device, or a notice of one made
// elsewhere (also one remembered before its message came).
enum class WithdrawnBy { User, Notice };

// Gives `message` what `state` leaves of it. Its state: a deleted message stays so, and one in the
// trash stays there. Its body becomes `erased`, and a mail's ext goes with it, except the text
// that the sender wrote, which it keeps when it hears that the reader burned the message. The
// user's own burn always erases, in a chat with oneself too.
void applyWithdrawal(TMessage& message, AliveStatus state, WithdrawnBy by = WithdrawnBy::Notice,
                     std::string_view erased = kErasedContent);

}  // namespace lvrx
