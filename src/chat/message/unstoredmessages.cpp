#include "chat/message/unstoredmessages.h"

#include <utility>

namespace lvrx {

void UnstoredMessages::note(const TMessage& message) {
  note({.sessionId = message.sessionId,
        .msgId = message.msgId,
        .chatType = message.chatType,
        .arrivalEventSeqId = message.arrivalEventSeqId,
        .arrivalGateway = message.arrivalGateway});
}

void UnstoredMessages::note(Note note) {
  const std::lock_guard lock(mutex_);
  if (orderOf_.contains(note.msgId)) return;
  orderOf_.emplace(note.msgId, noted_);
  notes_.emplace(noted_++, std::move(note));
  if (notes_.size() <= kLimit) return;
  orderOf_.erase(notes_.begin()->second.msgId);
  notes_.erase(notes_.begin());
}

std::vector<UnstoredMessages::Note> UnstoredMessages::take() {
  const std::lock_guard lock(mutex_);
  std::vector<Note> taken;
  taken.reserve(notes_.size());
  for (auto& [order, note] : notes_) taken.push_back(std::move(note));
  notes_.clear();
  orderOf_.clear();
  return taken;
}

bool UnstoredMessages::empty() {
  const std::lock_guard lock(mutex_);
  return notes_.empty();
}

}  // namespace lvrx
