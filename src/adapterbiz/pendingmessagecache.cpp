#include "adapterbiz/pendingmessagecache.h"

#include <tuple>

#include "chat/db/tdbimpl.h"
#include "chat/model/tmessage.h"

namespace lvrx {
namespace {

// Every field that a row keeps, including those that TMessage's comparison leaves out.
bool readsBackAs(const TMessage& row, const TMessage& m) {
  const auto rest = [](const TMessage& x) {
    return std::tie(x.parentMsgId, x.lastReplyMsgId, x.lastReplyMsgTime, x.replyCount,
                    x.unreadReplyCount, x.atQuarids, x.lastSyncTimestamp, x.arrivalEventSeqId,
                    x.arrivalGateway);
  };
  return row == m && rest(row) == rest(m);
}

}  // namespace

MessagePtr readResendable(const std::string& sessionId, const std::string& msgId) {
  MessagePtr message = LVRXDBImpl::getInstance().getMessage(sessionId, msgId);
  if (message && isErased(message->aliveStatus)) return nullptr;
  return message;
}

PendingMessageCache& PendingMessageCache::instance() {
  static PendingMessageCache& cache = *new PendingMessageCache(readResendable);
  return cache;
}

PendingMessageCache::PendingMessageCache(Reader read) : read_(std::move(read)) {}

void PendingMessageCache::put(const std::string& msgId, MessagePtr message) {
  std::lock_guard lock(mutex_);
  messages_[msgId] = std::move(message);
}

MessagePtr PendingMessageCache::fetch(const std::string& msgId, const std::string& content) {
  std::lock_guard lock(mutex_);
  const auto found = messages_.find(msgId);
  if (found == messages_.end()) return nullptr;
  if (const auto* stored = std::get_if<Stored>(&found->second)) {
    MessagePtr message = read_(stored->sessionId, msgId);
    if (!message) return nullptr;
    found->second = std::move(message);
  } else if (const auto* unstored = std::get_if<std::unique_ptr<Unstored>>(&found->second)) {
    const Unstored& lacks = **unstored;
    MessagePtr message = read_(lacks.sessionId, lacks.msgId);
    if (!message) return nullptr;
    message->receiverKey = lacks.receiverKey;
    message->isEmail = lacks.isEmail;
    message->isOffline = lacks.isOffline;
    message->suspicious = lacks.suspicious;
    found->second = std::move(message);
  }
  const MessagePtr& message = std::get<MessagePtr>(found->second);
  if (!content.empty()) message->content = content;
  return message;
}

void PendingMessageCache::sendFailed(const std::string& msgId) {
  std::lock_guard lock(mutex_);
  const auto found = messages_.find(msgId);
  if (found == messages_.end()) return;
  const auto* held = std::get_if<MessagePtr>(&found->second);
  if (!held) return;
  const TMessage& message = **held;
  const MessagePtr row = read_(message.sessionId, message.msgId);
  if (!row || !readsBackAs(*row, message)) return;
  if (message.msgId == msgId && message.receiverKey.empty() && !message.isEmail &&
      !message.isOffline && message.suspicious == 0) {
    found->second = Stored{message.sessionId};
    return;
  }
  found->second = std::make_unique<Unstored>(Unstored{.sessionId = message.sessionId,
                                                      .msgId = message.msgId,
                                                      .receiverKey = message.receiverKey,
                                                      .isEmail = message.isEmail,
                                                      .isOffline = message.isOffline,
                                                      .suspicious = message.suspicious});
}

bool PendingMessageCache::remove(const std::string& msgId) {
  std::lock_guard lock(mutex_);
  return messages_.erase(msgId) > 0;
}

}  // namespace lvrx
