// Sending to one peer. The message is stored first and then travels twice: encrypted for the
// receiver, and encrypted for the sender, whose other devices read that copy.
#include "chat/api/icontactmanager.h"
#include "chat/codec/gatewayrequest.h"
#include "chat/codec/requestheader.h"
#include "chat/codec/sendbodies.h"
#include "chat/db/tdbimpl.h"
#include "chat/message/chaterrors.h"
#include "chat/message/messagestore.h"
#include "chat/message/tchatmanager.h"
#include "chat/model/quarid.h"
#include "chat/model/tcontact.h"
#include "chat/session/sessionchanges.h"
#include "chat/session/tsessionmanager.h"
#include "connect/packetsecurity.h"
#include "http/logmask.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

QZLVRXHeader makeCopyHeader(IClient& client, const TMessage& message, StoreType copy,
                            const SessionExtData& shown, const std::string& gateway) {
  const bool forReceiver = copy == StoreType::ReceiversCopy;
  QZLVRXHeader header = makePeerRequestHeader(
      message.parentMsgId.empty() ? CMD_S_SEND_MESSAGE : CMD_S_REPLY_MESSAGE, message.from,
      forReceiver ? message.to : message.from, forReceiver ? message.msgId : "", gateway);
  header.encryptType = forReceiver ? kEncryptForReceiver : kEncryptForSender;
  header.senderPK = message.senderKey;
  header.receiverPK = message.receiverKey;
  header.extraData = makeSendSingleMessageRequest(client, message, copy, shown);
  return header;
}

ContactPtr findReceiver(const TMessage& message) {
  ContactPtr contact;
  LVRXDBImpl::getInstance().getContact(message.from, message.to, contact, /*includeGroups=*/true,
                                       /*includeDeleted=*/false);
  return contact;
}

// Changes the receiver's stored contact, if there is one, as it is now.
void changeReceiver(const TMessage& message, const std::function<void(TContact&)>& change) {
  LVRXDBImpl& db = LVRXDBImpl::getInstance();
  db.inTransaction(message.from, [&] {
    const ContactPtr contact = findReceiver(message);
    if (contact) change(*contact);
    return contact && db.replaceContactList({contact});
  });
}

}  // namespace

TError TChatManagerImpl::sendSingleChatMessage(const MessagePtr& message) {
  message->fillDefaults();
  message->status = SendStatus::Sending;
  const SessionPtr session = saveSessionAndMessageForSingleChat(message);
  if (!session) return {kErrMessageNotSaved, "fail to save message"};
  if (!getOwnPublicKey(message->from, message->senderKey)) {
    return failSend(message, {kErrNoPublicKey, "failed to get sender pub key"});
  }
  if (TError keyed = genReceiverKeyForMessageOfSingleChat(*message); !keyed.isSuccess()) {
    return failSend(message, keyed);
  }

  ContactPtr contact;
  createOrUpdateContactByMessage(message, contact);
  const bool byEmail = message->receiverKey.empty();
  const SessionExtData peer =
      contact ? SessionExtData{contact->name, contact->type, contact->isEmail > 0}
              : SessionExtData{.isEmail = byEmail};
  const std::string payload = message->toPayloadJson();

  // The own gateway also reaches domains that have none.
  std::string gateway;
  TError result = checkTargetLink(client_, message->to, gateway);
  if (result.code == kErrDns) result = checkTargetLink(client_, message->from, gateway);
  if (!result.isSuccess()) return failSend(message, result);

  LOG_INFO << "sendMessage msgId:" << message->msgId;
  setEmail(*session, byEmail);
  message->deliveredToReceiver = message->from == message->to;
  if (!message->deliveredToReceiver) {
    result = byEmail ? sendAsEmail(message) : sendReceiversCopy(message, payload, peer, gateway);
  }
  if (!result.isSuccess() || isForReceiverOnly(*message)) return result;
  return sendSendersCopy(message, payload, peer);
}

SessionPtr TChatManagerImpl::saveSessionAndMessageForSingleChat(const MessagePtr& message) {
  const SessionPtr session = TSessionManager::getSession(
      client_, message->sessionId, message->chatType, /*status=*/0, /*create=*/true);
  if (!session) {
    LOG_ERROR << "saveSessionAndMessageForSingleChat failed to getSession";
    return nullptr;
  }
  if (message->seqId == 0) message->seqId = nextLocalSeqId(*message);
  const bool loggedIn = client_.isQuaridLoggedIn(message->from);
  if (!loggedIn) message->status = SendStatus::Failed;
  if (!db_.saveMessage(message)) return nullptr;
  setParams(*session, {.lastMsgId = message->msgId, .lastMsgTime = message->timestamp});
  return loggedIn ? session : nullptr;
}

TError TChatManagerImpl::genReceiverKeyForMessageOfSingleChat(TMessage& message) {
  if (!message.receiverKey.empty()) return {};
  LOG_INFO << "message reciever's pub key is empty " << message.to;
  if (const ContactPtr contact = findReceiver(message)) message.receiverKey = contact->pubKey;
  if (!message.receiverKey.empty()) return {};

  QuaridPtr detail;
  const TError result = client_.getContactManager().getQuridDetailFromServer(message.to, detail);
  if (result.code == kErrAddressIsEmail) {
    LOG_INFO << "message reciever is a email " << message.to;
    changeReceiver(message, [](TContact& contact) { contact.isEmail = 1; });
    return {};
  }
  if (!result.isSuccess() || !detail || detail->quarid.empty() || detail->pubKey.empty()) {
    LOG_WARNING << "failed to get reciever's pub key from server " << message.to
                << " code:" << result.code;
    // Only the service's own word means that the receiver has no key.
    const bool lookupFailed = !result.isSuccess() && result.code != kErrNoPublicKey;
    return lookupFailed ? result : TError(kErrNoPublicKey, "failed to get reciever's pub key");
  }
  message.receiverKey = detail->pubKey;
  changeReceiver(message, [&](TContact& contact) {
    contact.pubKey = detail->pubKey;
    contact.type = detail->type;
  });
  return {};
}

TError TChatManagerImpl::sendAsEmail(const MessagePtr& message) {
  LOG_INFO << "message ID " << message->msgId << " reciever's pub key is null: "
           << " to:" << message->to;
  const TError result = sendEmail(message);
  if (result.isSuccess()) return {};
  LOG_ERROR << "failed to send email: " << message->to << ". code: " << result.code
            << " msg: " << result.desc;
  return failSend(message, result);
}

TError TChatManagerImpl::sendReceiversCopy(const MessagePtr& message, const std::string& payload,
                                           SessionExtData shown, const std::string& gateway) {
  shown.name = message->nickName;
  Header header = makeCopyHeader(client_, *message, StoreType::ReceiversCopy, shown, gateway);
  std::optional<SendReceipt> receipt;
  const TError result = sendSingleChatPacket(message, header, payload, receipt);
  if (!receipt) return result;

  message->deliveredToReceiver = true;
  if (isForReceiverOnly(*message)) {
    message->aliveStatus = AliveStatus::Deleted;
    storeColumns(message, {MessageColumn::DeliveredToReceiver, MessageColumn::AliveStatus});
  } else {
    db_.updateMessageColumns(message, {MessageColumn::DeliveredToReceiver});
  }
  return result;
}

TError TChatManagerImpl::sendSendersCopy(const MessagePtr& message, const std::string& payload,
                                         const SessionExtData& shown) {
  std::string gateway;
  TError result = checkTargetLink(client_, message->from, gateway);
  if (!result.isSuccess()) return failSend(message, result);

  Header header = makeCopyHeader(client_, *message, StoreType::SendersCopy, shown, gateway);
  std::optional<SendReceipt> receipt;
  result = sendSingleChatPacket(message, header, payload, receipt);
  if (receipt) markSent(message, *receipt);
  return result;
}

TError TChatManagerImpl::sendSingleChatPacket(const MessagePtr& message, Header& header,
                                              const std::string& payload,
                                              std::optional<SendReceipt>& receipt) {
  std::string reply;
  const TError answered = sendAndWait(client_, header, payload, reply);
  if (!answered.isSuccess()) return failSend(message, answered);
  LOG_INFO << " send message response:" << krel::loggableReply(reply);
  return readSendReply(message, reply, /*requireData=*/true, receipt);
}

}  // namespace lvrx
