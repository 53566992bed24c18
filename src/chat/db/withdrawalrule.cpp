#include "chat/db/withdrawalrule.h"

#include "chat/db/unreadrule.h"

namespace lvrx {

bool staysInTrash(const TMessage& message, AliveStatus state) {
  return message.aliveStatus == AliveStatus::Trashed &&
         (state == AliveStatus::Revoked || state == AliveStatus::Burned);
}

void applyWithdrawal(TMessage& message, AliveStatus state, WithdrawnBy by,
                     std::string_view erased) {
  const bool keepsText =
      state == AliveStatus::Burned && by == WithdrawnBy::Notice && unread::isOwn(message);
  if (message.aliveStatus != AliveStatus::Deleted && !staysInTrash(message, state)) {
    message.aliveStatus = state;
  }
  if (keepsText) return;
  message.content = erased;
  // An empty ext would not be written.
  if (message.bodyType == BodyType::Mail && !message.ext.empty()) message.ext = kErasedContent;
}

}  // namespace lvrx
