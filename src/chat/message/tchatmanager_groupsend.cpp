// Sending to a group. The message is stored first and then travels once: for a C-group encrypted
// with the shared key, for the other kinds in a frame that is encrypted for the group's server.
#include "chat/api/igroupmanager.h"
#include "chat/codec/gatewayrequest.h"
#include "chat/codec/groupkind.h"
#include "chat/codec/receivedmessage.h"
#include "chat/codec/requestheader.h"
#include "chat/codec/sendbodies.h"
#include "chat/db/tdbimpl.h"
#include "chat/message/chatrequests.h"
#include "chat/message/messagestore.h"
#include "chat/message/tchatmanager.h"
#include "chat/model/tgroup.h"
#include "chat/session/tsessionmanager.h"
#include "common/encoding.h"
#include "common/json.h"
#include "common/scopeexit.h"
#include "tlog/log.h"
#include "vkm/vkmsdk.h"

namespace lvrx {
namespace {

// `sharedKey` and the result are base64url text. Empty when encryption fails.
std::string aes_encrypt(const std::string& sharedKey, const std::string& plaintext) {
  std::string ciphertext;
  const int result = vkm::vkmAesEncrypt(vkm::kSymmetricAes, base64UrlDecode(sharedKey), plaintext,
                                        ciphertext, /*asText=*/true);
  if (result == vkm::kOk) return ciphertext;
  LOG_ERROR << "failed to encrypt aes. code:" << result;
  return "";
}

// Nothing when the message would have to be encrypted and cannot be.
std::optional<std::string> makeBody(IClient& client, const TMessage& message, ChatType kind) {
  if (kind == ChatType::DGroup) {
    GroupPtr group;
    client.getGroupManager().getGroupInfoFromLocal(message.sessionId, group);
    return makeSendDGroupMessageRequest(message, message.toPayloadJson(),
                                        group ? group->groupName : "");
  }
  const std::string payload = message.toPayloadJsonWithChatType(kind);
  if (kind == ChatType::NGroup) return makeSendNGroupMessageRequest(message, payload);

  std::string key;
  getGroupSharedKey(client, message.sessionId, message.chatType, key);
  const std::string ciphertext = key.empty() ? "" : aes_encrypt(key, payload);
  if (ciphertext.empty()) return std::nullopt;
  return makeSendGroupMessageRequest(message, ciphertext);
}

// Unlike other requests to a group's server, a message is answered by the direct reply.
TError sendAndWaitForReceipt(IClient& client, QZLVRXHeader& header, const std::string& body,
                             std::string& reply) {
  client.getRequestWaitKey(header);  // Names the service in the header's extra data.
  client.trackRequest(header.packetId, true);
  const ScopeExit untrack([&] { client.trackRequest(header.packetId, false); });
  const TError sent = sendToLink(client, header, body, LinkChoice::ByGateway);
  if (!sent.isSuccess()) return sent;
  return client.waitForResponse(header.packetId, reply, client.getDefaultTimeout());
}

}  // namespace

TError TChatManagerImpl::sendGroupChatMessage(const MessagePtr& message) {
  if (message->to.starts_with("c.")) return {kErrGroupRefuses, ""};
  LOG_INFO << "[sendGroupMessage]:" << message->msgId;
  message->fillDefaults();
  saveSessionAndMessageForGroupChat(message);

  std::string gateway;
  TError result = checkTargetLink(client_, message->to, gateway);
  if (!result.isSuccess()) return failSend(message, result);
  const ChatType kind = groupChatType(client_, message->to, message->sessionId);
  const std::optional<std::string> body = makeBody(client_, *message, kind);
  if (!body) return failSend(message, {kErrFailed, "sharedKey is wrong"});
  if (std::exchange(message->chatType, kind) != kind) {
    db_.updateMessageColumns(message, {MessageColumn::ChatType});
  }

  Header header =
      makePeerRequestHeader(isCGroup(kind) ? groupSendCommand(*message) : CMD_DGROUP_OPERATION,
                            message->from, message->to, message->msgId, gateway);
  std::string reply;
  result = sendAndWaitForReceipt(client_, header, *body, reply);
  result = result.isSuccess() ? readGroupSendReply(message, reply) : failSend(message, result);
  if (result.isSuccess()) {
    LOG_INFO << "[sendGroupMessage]:" << message->msgId;
  } else {
    LOG_ERROR << "failed to send group message. error:" << result;
  }
  return result;
}

void TChatManagerImpl::saveSessionAndMessageForGroupChat(const MessagePtr& message) {
  message->status = SendStatus::Sending;
  if (!TSessionManager::getSession(client_, message->sessionId, message->chatType, /*status=*/0,
                                   /*create=*/true)) {
    LOG_ERROR << "saveSessionAndMessageForGroupChat failed to getSession";
    return;
  }
  if (message->seqId == 0) message->seqId = nextLocalSeqId(*message);
  db_.saveMessage(message);
}

TError TChatManagerImpl::readGroupSendReply(const MessagePtr& message, const std::string& text) {
  if (Json::Value reply; !isCGroup(message->chatType) && readReply(text, reply).isSuccess()) {
    // The gateway has only passed the message on, and knows no number for it.
    message->status = SendStatus::Sent;
    db_.updateMessageStatus(message);
    return {};
  }
  std::optional<SendReceipt> receipt;
  const TError result = readSendReply(message, text, /*requireData=*/false, receipt);
  if (receipt) {
    markSent(message, *receipt);
    updateAtMsgCountForMessage(*message);
  }
  return result;
}

}  // namespace lvrx
