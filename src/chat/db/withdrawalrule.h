// What a revoke, a burn or a delete does to a message. This file alone decides it: the state that a
// row takes, the columns that it empties and what its thread loses, for the user's own command, a
// notice, a page, a fetch, the login's pull and a withdrawal that came before its message alike.
// The rule is the same whichever of two withdrawals, or a withdrawal and its message, comes first.
#pragma once

#include <string_view>

#include "chat/model/tmessage.h"

namespace lvrx {

// The body of an erased message: its content, and the ext of a mail when it had one.
inline constexpr const char* kErasedContent = "{}";

// Where a withdrawal comes from: the user's own command on this device, or a notice of one made
// elsewhere (also one remembered before its message came, and one that a page or a fetch reports).
enum class WithdrawnBy { User, Notice };

// Whether `message` stays in the trash: a revoke or a burn reaches it there, but only a restore
// brings it back, with the state that the trash keeps for it.
bool staysInTrash(const TMessage& message, AliveStatus state);

// Of two withdrawals of one message the weightier holds, whichever came first: a delete over a
// revoke, a revoke over a burn.
AliveStatus weightier(AliveStatus one, AliveStatus other);

// Gives `message` what the withdrawal `state` leaves of it, and says whether that changed it. Only
// a message to be read once is burned; a deleted message stays so, and one in the trash stays
// there. The body is erased, except the text that the sender wrote, which it keeps when it hears
// that the reader burned the message; the user's own burn always erases, in a chat with oneself
// too.
bool applyWithdrawal(TMessage& message, AliveStatus state, WithdrawnBy by = WithdrawnBy::Notice);

// The assignments of an SQL update that deletes every row it meets, as `applyWithdrawal` does.
std::string_view deletedRowColumns();

// Whether a withdrawal takes `reply`, as it was stored before, off its thread's counters: a live
// reply leaves them when it is first withdrawn, whichever withdrawal and path it was, on every
// device.
bool leavesThread(const TMessage& reply);

}  // namespace lvrx
