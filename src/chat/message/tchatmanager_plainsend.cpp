// The two sends that store nothing: a message as e-mail, and a raw request to a peer's server.
#include "business/upload/tfilenetmanager.h"
#include "chat/codec/requestheader.h"
#include "chat/message/chaterrors.h"
#include "chat/message/chatrequests.h"
#include "chat/message/tchatmanager.h"
#include "chat/model/clientconfig.h"
#include "chat/model/vcard.h"
#include "common/files.h"
#include "common/ids.h"
#include "common/json.h"
#include "common/settings.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

constexpr int kMaxCardsOfOneName = 100'000;

// The card's author chose the name, so it must not lead out of the folder or cut off the extension.
std::string fileNameFor(const std::string& vcardText) {
  VCard card;
  parseVCard(vcardText, card);
  std::string name = fileNameOf(card.name.m_value);
  std::erase(name, '\0');
  return name == ".." ? "" : name;
}

// Mail cannot carry a card, so `message` becomes a link to the card as an uploaded file.
TError turnCardIntoLink(TMessage& message, const std::string& folder) {
  Json::Value content;
  if (!parseJson(message.content, content).isSuccess()) {
    return {kErrJson, "failed to parse content when sending email vcard"};
  }
  const std::string vcardText = readString(content, "feedId");
  if (vcardText.empty()) return {kErrEmptyVCard, "empty vcard content"};

  Json::Value link;
  std::string path;
  if (uniqueFilePath(folder, fileNameFor(vcardText), "vcf", path, kMaxCardsOfOneName) >= 0 &&
      writeFileAtomically(path, vcardText)) {
    const auto keepLink = [&](auto&, auto&, const std::string& url, const std::string& password) {
      link["url"] = url;
      link["pwd"] = password;
    };
    TFileNetManager::getInstance().uploadFileSync(path, message.from, createGuid(),
                                                  /*compress=*/true, keepLink, {}, {});
  }
  if (readString(link, "url").empty()) {
    const std::string failure = "failed to upload vcard file of message:" + message.msgId;
    LOG_ERROR << failure;
    return {kErrVCardNotUploaded, failure};
  }
  link["desc"] = link["format"] = "vcard";
  message.bodyType = BodyType::File;
  message.content = writeCompactJson(link);
  return {};
}

}  // namespace

TError TChatManagerImpl::sendEmail(const MessagePtr& message) {
  if (!message) return {kErrBadParameter, "sendEmail message can't be nullptr"};
  const ClientConfig& config = client_.getClientConfig();
  TMessage mail = *message;
  if (mail.bodyType == BodyType::VCard) {
    const TError linked = turnCardIntoLink(mail, config.getDownloadPath());
    if (!linked.isSuccess()) return linked;
  }

  const std::string gateway = client_.getQuaridServiceUrl(
      mail.from, settings::kMailGatewayService.value(), /*localOnly=*/false);
  Header header = makePeerRequestHeader(CMD_EMAIL_GATEWAY_SEND_MAIL, mail.from, mail.to,
                                        /*packetId=*/{}, gateway);
  Json::Value reply;
  TError result = sendAndRead(client_, header, mail.toPayloadJson(), reply,
                              {config.getRequestTimeout(), LinkChoice::Short});
  // 403 would tell the user that an account is banned.
  if (result.code == kErrAddressForbidden) result.code = kErrNoSuchMailbox;
  return result.isSuccess() ? TError() : result;
}

TError TChatManagerImpl::sendRawMessage(const MessagePtr& message) {
  SessionParties parties;
  if (TError valid = splitSessionId(message->sessionId, parties); !valid.isSuccess()) return valid;
  std::string gateway;
  TError result = checkTargetLink(client_, parties.peer, gateway);
  if (!result.isSuccess()) return result;

  Header header = makePeerRequestHeader(CMD_DGROUP_OPERATION, parties.own, parties.peer,
                                        /*packetId=*/{}, gateway);
  std::string text;
  result = sendAndWait(client_, header, message->content, text,
                       {client_.getClientConfig().getRequestTimeout()});
  if (Json::Value reply; result.isSuccess()) result = readReply(text, reply);
  return result.isSuccess() ? TError(kOk, text) : result;
}

}  // namespace lvrx
