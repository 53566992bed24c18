#include "chat/message/withdrawal.h"

#include "chat/db/tdbimpl.h"
#include "chat/message/messagestore.h"
#include "chat/model/ttopic.h"
#include "common/ids.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

// `thread` is a message or a topic. False when it had no replies. Its unread count is the
// replies' own, which the write recounts.
bool loseReply(auto& thread) {
  if (thread.replyCount <= 0) return false;
  --thread.replyCount;
  return true;
}

void reportLost(bool written, const TMessage& reply) {
  if (!written) LOG_ERROR << "reply count of the thread of " << reply.msgId << " not stored";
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
  reportLost(db.inTransaction(sessionOwner(reply.sessionId),
                              [&] {
                                const MessagePtr parent =
                                    findStoredMessage(reply.sessionId, reply.parentMsgId);
                                return !parent || !loseReply(*parent) ||
                                       db.updateMessageColumns(parent, {MessageColumn::ReplyCount});
                              }),
             reply);
}

void uncountAtTopic(const TMessage& reply) {
  LVRXDBImpl& db = LVRXDBImpl::getInstance();
  reportLost(db.inTransaction(sessionOwner(reply.sessionId),
                              [&] {
                                TopicPtr topic;
                                return !db.getTopic(reply.sessionId, topic) || !loseReply(*topic) ||
                                       db.saveTopic(topic);
                              }),
             reply);
}

}  // namespace lvrx
