#include "adapterbiz/pendingmessagecache.h"

#include "chat/model/tmessage.h"

namespace lvrx {

PendingMessageCache& PendingMessageCache::instance() {
  static PendingMessageCache& cache = *new PendingMessageCache;
  return cache;
}

void PendingMessageCache::put(const std::string& msgId, MessagePtr message) {
  std::lock_guard lock(mutex_);
  messages_[msgId] = std::move(message);
}

MessagePtr PendingMessageCache::fetch(const std::string& msgId, const std::string& content) {
  std::lock_guard lock(mutex_);
  const auto found = messages_.find(msgId);
  if (found == messages_.end()) return nullptr;
  if (!content.empty()) found->second->content = content;
  return found->second;
}

bool PendingMessageCache::remove(const std::string& msgId) {
  std::lock_guard lock(mutex_);
  return messages_.erase(msgId) > 0;
}

}  // namespace lvrx
