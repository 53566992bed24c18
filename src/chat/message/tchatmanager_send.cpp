// What all sends share: the choice of road, the gateway's answer and its record in the message.
#include "chat/db/tdbimpl.h"
#include "chat/message/chaterrors.h"
#include "chat/message/chatrequests.h"
#include "chat/message/messagestore.h"
#include "chat/message/tchatmanager.h"
#include "chat/model/seqid.h"
#include "common/clock.h"
#include "common/json.h"
#include "common/text.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

// The gateway's text names the party that it refuses.
bool names(const TError& refusal, const std::string& address) {
  return !address.empty() && contains(refusal.desc, address);
}

std::string forbiddenNoticeKey(const TError& refusal, const TMessage& refused) {
  const bool wholeDomain = refusal.code == kErrDomainForbidden;
  if (!names(refusal, refused.to)) return wholeDomain ? "your_domain_forbidden" : "you_forbidden";
  if (refused.chatType == ChatType::Single) {
    return wholeDomain ? "other_domain_forbidden" : "other_forbidden";
  }
  return wholeDomain ? "group_domain_forbidden" : "group_forbidden";
}

}  // namespace

TError TChatManagerImpl::sendMessage(const MessagePtr& message) {
  if (!message) return {kErrBadParameter, "sendMessage message can't be nullptr"};
  TError result;
  switch (message->chatType) {
    case ChatType::Single:
      result = sendSingleChatMessage(message);
      break;
    case ChatType::Group:
    case ChatType::DGroup:
    case ChatType::NGroup:
    case ChatType::CGroup:
      result = sendGroupChatMessage(message);
      break;
    case ChatType::Raw:
      result = sendRawMessage(message);
      break;
    default:
      return {kErrUnsupportedMessage, "not support other format message"};
  }
  if (isForbidden(result.code)) createForbiddenNotice(result, *message);
  return result;
}

void TChatManagerImpl::createForbiddenNotice(const TError& result, const TMessage& refused) {
  const MessagePtr notice = makeNotice(refused.sessionId, refused.from, refused.to,
                                       refused.chatType, forbiddenNoticeKey(result, refused));
  addLocalMessage(notice);
  notifyNewMessage(notice);
  if (names(result, refused.from)) {
    listeners_.post (&IChatListener::onAccountForbidden)(refused.from);
  }
}

TError TChatManagerImpl::insertMessageByTimestamp(const MessagePtr& reply) {
  if (!reply) return {kErrBadParameter, "insertMessageByTimestamp message can't be nullptr"};
  reply->fillDefaults();
  if (reply->parentMsgId.empty()) return {kErrMissingMsgId, "parent msg id is null"};
  MessagePtr parent;
  if (!getMessage(reply->sessionId, reply->parentMsgId, parent).isSuccess()) {
    return {kErrMessageNotFound, "parent msg not found"};
  }
  reply->atQuarids = parent->atQuarids;

  const TError sent = reply->chatType == ChatType::Single ? sendSingleChatMessage(reply)
                                                          : sendGroupChatMessage(reply);
  if (!sent.isSuccess()) return sent;
  if (!countReplyAtParent(*reply)) return {kErrMessageNotSaved, "fail to save parent message"};
  return {};
}

TError TChatManagerImpl::failSend(const MessagePtr& message, TError error) {
  message->status = SendStatus::Failed;
  db_.updateMessageStatus(message);
  return error;
}

TError TChatManagerImpl::readSendReply(const MessagePtr& message, const std::string& text,
                                       bool requireData, std::optional<SendReceipt>& receipt) {
  Json::Value reply;
  const TError result = readReply(text, reply, requireData);
  const Json::Value& data = member(reply, "data");
  if (result.isSuccess()) {
    receipt = {readString(data, "msgId"), toLocalSeqId(readInt64(data, "seqId"))};
    return {};
  }
  if (result.code != kErrDuplicateMessage) return failSend(message, result);

  MessageList found;
  const TError fetched = syncMessages(message->chatType, message->from, message->to,
                                      {message->msgId}, message->parentMsgId, found);
  if (!fetched.isSuccess()) LOG_ERROR << "failed to syncMessages: " << fetched;
  if (!found.empty()) receipt = {readString(data, "msgId"), seqIdOf(*found.front())};
  return fetched;
}

void TChatManagerImpl::markSent(const MessagePtr& message, const SendReceipt& receipt) {
  if (db_.changeMessageId(*message, receipt.msgId)) message->msgId = receipt.msgId;
  if (receipt.seqId != 0) message->seqId = receipt.seqId;
  message->timestamp = nowMillis();
  message->status = SendStatus::Sent;
  message->deliveredToReceiver = false;
  storeColumns(message, {MessageColumn::SeqId, MessageColumn::Timestamp, MessageColumn::Status,
                         MessageColumn::DeliveredToReceiver, MessageColumn::ChatType});
  if (!message->parentMsgId.empty()) countReplyAtParent(*message);
}

}  // namespace lvrx
