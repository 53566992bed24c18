// Reading single messages, and messages that exist only on this device.
#include <algorithm>

#include "chat/codec/contacthelpers.h"
#include "chat/db/tdbimpl.h"
#include "chat/message/chaterrors.h"
#include "chat/message/messagestore.h"
#include "chat/message/tchatmanager.h"
#include "chat/model/tcontact.h"
#include "chat/session/tsessionmanager.h"
#include "common/ids.h"

namespace lvrx {
namespace {

TError foundOrNot(const MessagePtr& message) {
  return message ? TError() : TError(kErrMessageNotFound, "");
}

// Whether the first own address that is a party to the message is its sender.
bool isOwnMessage(IClient& client, const TMessage& message) {
  for (const std::string& own : client.getLoggedInQuarids()) {
    if (own == message.from || own == message.to) return own == message.from;
  }
  return false;
}

}  // namespace

TError TChatManagerImpl::getMessage(const std::string& sessionId, const std::string& msgId,
                                    MessagePtr& message) {
  message = findStoredMessage(sessionId, msgId);
  if (message) return {};

  const SessionPtr session = TSessionManager::findSession(sessionId);
  if (session && session->chatType != ChatType::Single) {
    message = fetchGroupMessage(sessionId, msgId, /*mentions=*/false);
    if (message) db_.saveMessage(message);
  } else if (session) {
    MessageList fetched;
    getMsgDetailByMsgIds(sessionOwner(sessionId), sessionPeer(sessionId), {msgId}, fetched);
    if (!fetched.empty()) message = fetched.front();
  }
  return foundOrNot(message);
}

TError TChatManagerImpl::getLastMessage(const std::string& sessionId, MessagePtr& message) {
  message.reset();
  db_.getLastMessage(sessionId, message, /*includeAll=*/false, /*parentId=*/{}, /*bySeqId=*/false,
                     /*withMentions=*/false, /*includeNotices=*/false);
  return foundOrNot(message);
}

bool TChatManagerImpl::getMessagesByBodyType(const BodyTypeQuery& query, MessageList& messages) {
  return db_.getMessagesByBodyType(query.sessionId, query.bodyType, query.anchorMsgId,
                                   query.parentMsgId, query.mentions, query.limit, messages);
}

TError TChatManagerImpl::searchMessage(const std::string& sessionId, const std::string& keyword,
                                       MessageList& messages) {
  db_.searchMessage(sessionId, keyword, messages);
  return {};
}

TError TChatManagerImpl::getReplyMembers(const std::string& sessionId, const std::string& msgId,
                                         ContactList& members) {
  const MessagePtr message = findStoredMessage(sessionId, msgId);
  if (!message) return {kErrMessageNotFound, ""};
  if (!hasMentions(*message)) return {kErrNoMentions, ""};

  loadContactsByQuarids(sessionOwner(sessionId), message->from + "," + message->atQuarids, members);
  if (std::map<std::string, int> replies; db_.getReplyCountBySender(sessionId, msgId, replies)) {
    for (const ContactPtr& member : members) {
      member->replyCount = replies[member->quarid];
      member->cardContent.clear();
    }
  }
  std::ranges::stable_sort(members, std::greater(), [&](const ContactPtr& member) {
    return std::pair(member->quarid == message->from, member->replyCount);
  });
  return {};
}

TError TChatManagerImpl::SaveMessage(const MessagePtr& message) {
  return saveInSession(message, /*toAnnounce=*/false);
}

TError TChatManagerImpl::saveInSession(const MessagePtr& message, bool toAnnounce) {
  if (!message) return {kErrBadParameter, "SaveMessage message can't be nullptr"};

  if (message->chatType == ChatType::Topic || TSessionManager::findSession(message->sessionId)) {
    if (message->seqId == 0) message->seqId = nextLocalSeqId(*message);
  } else {
    TSessionManager::getSession(client_, message->sessionId, message->chatType,
                                isOwnMessage(client_, *message) ? kStatusConfirmed : 0,
                                /*create=*/true);
    // A deleted session leaves its messages behind.
    message->seqId = nextLocalSeqId(*message);
  }
  const bool saved = findStoredMessage(message->sessionId, message->msgId)
                         ? db_.updateMessage(message)
                     : toAnnounce ? db_.saveToAnnounce(message)
                                  : db_.saveMessage(message);
  return saved ? TError() : TError(kErrMessageNotSaved, "fail to save message");
}

void TChatManagerImpl::addLocalMessage(const MessagePtr& message) {
  if (!message) return;
  MessagePtr previous;
  db_.getLastMessageBefore(message->sessionId, previous, message->timestamp);
  message->seqId = localSeqIdAfter(previous);
  db_.saveToAnnounce(message);
}

void TChatManagerImpl::notifyNewMessage(const MessagePtr& message) {
  listeners_.post (&IChatListener::onRecvMsg)({message});
}

MessagePtr TChatManagerImpl::createAddContactNotice(const std::string& sessionId,
                                                    ContactType type) {
  if (type != ContactType::Person && type != ContactType::Application) return nullptr;
  const MessagePtr notice =
      makeNotice(sessionId, sessionOwner(sessionId), sessionPeer(sessionId), ChatType::Single,
                 type == ContactType::Person ? "you_add_person_as_your_contact"
                                             : "you_add_app_as_your_contact");
  saveInSession(notice, /*toAnnounce=*/true);
  notifyNewMessage(notice);
  return notice;
}

TError TChatManagerImpl::updateMessageExtJson(const std::string& sessionId,
                                              const std::string& msgId, const std::string& json) {
  if (db_.mergeMessageExt(sessionId, msgId, json)) return {};
  return {kErrExtNotSaved, "ERROR: failed to save msg ext json. msgId:" + msgId + " json:" + json};
}

TError TChatManagerImpl::clearMessages(const std::string& sessionId) {
  if (db_.deleteSessionMessages(sessionId, /*wipe=*/true)) return {};
  return {kErrMessageNotFound, "delete all message failed"};
}

}  // namespace lvrx
