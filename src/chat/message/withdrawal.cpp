#include "chat/message/withdrawal.h"

#include "chat/db/tdbimpl.h"
#include "chat/message/messagestore.h"
#include "chat/model/ttopic.h"
#include "common/ids.h"

namespace lvrx {
namespace {

// `thread` is a message or a topic. False when it had no replies.
bool loseReply(auto& thread, UnreadReplies unread) {
  if (thread.replyCount <= 0) return false;
  if (unread == UnreadReplies::Lower && thread.unreadReplyCount > 0) --thread.unreadReplyCount;
  --thread.replyCount;
  return true;
}

}  // namespace

MessagePtr withdrawMessage(const std::string& sessionId, const std::string& msgId,
                           AliveStatus state, const std::optional<std::string>& content) {
  MessagePtr before;
  const bool written = LVRXDBImpl::getInstance().inTransaction(sessionOwner(sessionId), [&] {
    before = findStoredMessage(sessionId, msgId);
    if (!before) return false;
    const auto after = std::make_shared<TMessage>(*before);
    // A revoke or a burn does not take a message out of the trash; a restore gives its state.
    const bool staysInTrash = before->aliveStatus == AliveStatus::Trashed &&
                              (state == AliveStatus::Revoked || state == AliveStatus::Burned);
    if (staysInTrash && !LVRXDBImpl::getInstance().withdrawInTrash(sessionId, msgId, state)) {
      return false;
    }
    if (after->aliveStatus != AliveStatus::Deleted && !staysInTrash) after->aliveStatus = state;
    if (content) after->content = *content;
    // An empty ext would not be written.
    if (content && after->bodyType == BodyType::Mail && !after->ext.empty()) {
      after->ext = kErasedContent;
    }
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

void uncountAtParent(const TMessage& reply, UnreadReplies unread) {
  LVRXDBImpl& db = LVRXDBImpl::getInstance();
  db.inTransaction(sessionOwner(reply.sessionId), [&] {
    const MessagePtr parent = findStoredMessage(reply.sessionId, reply.parentMsgId);
    return parent && loseReply(*parent, unread) &&
           db.updateMessageColumns(parent,
                                   {MessageColumn::ReplyCount, MessageColumn::UnreadReplyCount});
  });
}

void uncountAtTopic(const TMessage& reply, UnreadReplies unread) {
  LVRXDBImpl& db = LVRXDBImpl::getInstance();
  db.inTransaction(sessionOwner(reply.sessionId), [&] {
    TopicPtr topic;
    return db.getTopic(reply.sessionId, topic) && loseReply(*topic, unread) && db.saveTopic(topic);
  });
}

}  // namespace lvrx
