#include "chat/message/withdrawal.h"

#include "chat/db/tdbimpl.h"
#include "chat/db/unreadrule.h"
#include "chat/message/messagestore.h"
#include "chat/model/ttopic.h"
#include "common/ids.h"

namespace lvrx {
namespace {

// `thread` is a message or a topic. False when it had no replies.
bool loseReply(auto& thread, const TMessage& reply) {
  if (thread.replyCount <= 0) return false;
  if (unread::counts(reply) && thread.unreadReplyCount > 0) --thread.unreadReplyCount;
  --thread.replyCount;
  return true;
}

}  // namespace

MessagePtr withdrawMessage(const std::string& sessionId, const std::string& msgId,
                           AliveStatus state, WithdrawnBy by, std::string_view erased) {
  LVRXDBImpl& db = LVRXDBImpl::getInstance();
  MessagePtr before;
  const bool written = db.inTransaction(sessionOwner(sessionId), [&] {
    before = findStoredMessage(sessionId, msgId);
    if (!before) return false;
    if (staysInTrash(*before, state) && !db.withdrawInTrash(sessionId, msgId, state)) return false;
    const auto after = std::make_shared<TMessage>(*before);
    applyWithdrawal(*after, state, by, erased);
    return storeColumns(after,
                        {MessageColumn::AliveStatus, MessageColumn::Content, MessageColumn::Ext});
  });
  return written ? before : nullptr;
}

MessagePtr findOrRemember(const std::string& sessionId, const std::string& msgId,
                          AliveStatus state) {
  LVRXDBImpl& db = LVRXDBImpl::getInstance();
  MessagePtr stored;
  // The look and the note are one step, so that a store of the message comes before or after both.
  db.inTransaction(sessionOwner(sessionId), [&] {
    stored = findStoredMessage(sessionId, msgId);
    return stored || db.rememberWithdrawal(sessionId, msgId, state);
  });
  return stored;
}

void uncountAtParent(const TMessage& reply) {
  LVRXDBImpl& db = LVRXDBImpl::getInstance();
  db.inTransaction(sessionOwner(reply.sessionId), [&] {
    const MessagePtr parent = findStoredMessage(reply.sessionId, reply.parentMsgId);
    return parent && loseReply(*parent, reply) &&
           db.updateMessageColumns(parent,
                                   {MessageColumn::ReplyCount, MessageColumn::UnreadReplyCount});
  });
}

void uncountAtTopic(const TMessage& reply) {
  LVRXDBImpl& db = LVRXDBImpl::getInstance();
  db.inTransaction(sessionOwner(reply.sessionId), [&] {
    TopicPtr topic;
    return db.getTopic(reply.sessionId, topic) && loseReply(*topic, reply) && db.saveTopic(topic);
  });
}

}  // namespace lvrx
