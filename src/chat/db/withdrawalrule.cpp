#include "chat/db/withdrawalrule.h"

#include <algorithm>

#include "chat/db/unreadrule.h"

namespace lvrx {
namespace {

int weightOf(AliveStatus state) {
  switch (state) {
    // A revoke outweighs a burn: the sender took the text back, whatever the reader did, and so
    // the state alone tells whether the text is gone, also of a withdrawal kept before its message.
    case AliveStatus::Burned:
      return 1;
    case AliveStatus::Revoked:
      return 2;
    case AliveStatus::Deleted:
      return 3;
    default:
      return 0;
  }
}

void erase(TMessage& message) {
  message.content = kErasedContent;
  // An empty ext would not be written.
  if (message.bodyType == BodyType::Mail && !message.ext.empty()) message.ext = kErasedContent;
}

}  // namespace

bool staysInTrash(const TMessage& message, AliveStatus state) {
  return message.aliveStatus == AliveStatus::Trashed &&
         (state == AliveStatus::Revoked || state == AliveStatus::Burned);
}

AliveStatus weightier(AliveStatus one, AliveStatus other) {
  return weightOf(other) > weightOf(one) ? other : one;
}

bool applyWithdrawal(TMessage& message, AliveStatus state, WithdrawnBy by) {
  if (weightOf(state) == 0) return false;
  if (state == AliveStatus::Burned && message.msgType != MsgType::BurnAfterReading) return false;
  const TMessage before = message;
  if (!staysInTrash(message, state)) message.aliveStatus = weightier(message.aliveStatus, state);
  const bool keepsText =
      state == AliveStatus::Burned && by == WithdrawnBy::Notice && unread::isOwn(message);
  if (!keepsText) erase(message);
  return message.aliveStatus != before.aliveStatus || message.content != before.content ||
         message.ext != before.ext;
}

bool leavesThread(const TMessage& reply) {
  // One in the trash, or withdrawn before, has left them already.
  return !reply.parentMsgId.empty() && reply.aliveStatus == AliveStatus::Live;
}

std::string_view deletedRowColumns() {
  // The same as `erase`, and the state of a delete, which outweighs every other.
  static_assert(toNumber(AliveStatus::Deleted) == 4 && toNumber(BodyType::Mail) == 22);
  return "aliveStatus = 4, content = '{}',"
         " ext = iif(bodyType = 22 and ifnull(ext, '') <> '', '{}', ext)";
}

}  // namespace lvrx
