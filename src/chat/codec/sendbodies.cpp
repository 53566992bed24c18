/*
 * Builds the JSON texts that accompany an outgoing message in single chats, C-groups, N-groups and
 * D-groups. Each builder starts from the address fields of its kind of chat, has `describe` add
 * the common fields, and then adds what is its own, such as payload, names or mentions. The
 * single-chat text is bare compact JSON, while the group texts go through the wrappers for request
 * bodies.
 */
#include "chat/codec/sendbodies.h"

#include <set>

#include "chat/codec/bodyparties.h"
#include "chat/codec/byview.h"
#include "chat/codec/commalist.h"
#include "chat/codec/extdata.h"
#include "chat/codec/requestbody.h"
#include "chat/model/tmessage.h"

namespace lvrx {
namespace {

// The order is plain, reply, mention, reply with mention, and the table below has to keep the same
// one. A reply that mentions somebody takes the last entry of either.
constexpr ByView<LvrxCommand> kGroupCommands{CMD_G_SEND_MESSAGE, CMD_G_REPLY_MESSAGE,
                                             CMD_G_SEND_AT_MESSAGE, CMD_G_REPLY_AT_MSG};
constexpr ByView<std::string_view> kNGroupCodes{"B001", "B10E", "B11A", "B11E"};

// Adds what the service is told about every message.
Json::Value describe(const TMessage& message, Json::Value body) {
  body["type"] = toNumber(message.msgType);
  body["msgId"] = message.msgId;
  body["parentMsgId"] = message.parentMsgId;
  // Content without a positive size leaves the field out: {"size": 2048} sends 2048, {"size": 0}
  // sends nothing.
  if (const int64_t size = readInt64(parseJsonOrNull(message.content), "size"); size > 0) {
    body["attachmentSize"] = size;
  }
  return body;
}

void addMentions(const TMessage& message, const char* key, Json::Value& body) {
  if (message.atQuarids.empty()) return;
  const std::vector<std::string> addresses = splitByComma(message.atQuarids);
  // The set removes repeats, so "b,a,b" names two addresses. Without mentions the key is missing
  // altogether, not an empty array.
  body[key] = toJsonArray(std::set(addresses.begin(), addresses.end()));
}

// Lets the service ring a device that is asleep.
void addCallPush(const TMessage& message, Json::Value& body) {
  const Json::Value call = parseJsonOrNull(message.content);
  if (call.isNull()) return;
  body["push"]["cmd"] = readString(member(call, "content"), "linkState");
  body["push"]["type"] = "1";
}

}  // namespace

std::string makeSendSingleMessageRequest(IRequestHost& host, const TMessage& message,
                                         StoreType storeType, const SessionExtData& shown) {
  const bool forReceiver = storeType == StoreType::ReceiversCopy;
  Json::Value body = describe(message, singleChatParties(message.from, message.to));
  body["storeType"] = toNumber(storeType);
  body["fromNickName"] = message.nickName;
  // Each copy describes the other party to its reader. For a message from A to B, the receiver's
  // copy is made with A and the sender's copy with B.
  body["sessionExtData"] = makeSessionExtData(host, forReceiver ? message.from : message.to,
                                              shown.name, shown.contactType, shown.isEmail);
  // The sender's copy gets no push, so a call rings only on the receiving side.
  if (forReceiver && message.bodyType == BodyType::Call) addCallPush(message, body);
  return writeCompactJson(body);
}

LvrxCommand groupSendCommand(const TMessage& message) {
  return kGroupCommands.of(message.parentMsgId, !message.atQuarids.empty());
}

std::string makeSendGroupMessageRequest(const TMessage& message, const std::string& ciphertext) {
  Json::Value body = describe(message, singleAndCGroupParties(message.from, message.to));
  body["message"] = ciphertext;
  addMentions(message, "receivers", body);
  return makeBodyRequest(std::move(body));
}

std::string makeSendNGroupMessageRequest(const TMessage& message, const std::string& payloadJson) {
  const bool mentions = !message.atQuarids.empty();
  Json::Value body = describe(message, nGroupParties(message.from, message.to));
  body["message"] = payloadJson;
  addMentions(message, "receivers", body);
  if (!mentions) {
    // Without mentions the body carries a "meta" object of three empty texts; with mentions it has
    // no "meta".
    for (const char* key : {"at", "topic", "extraData"}) body["meta"][key] = "";
  }
  return makeTypedRequest(kNGroupCodes.of(message.parentMsgId, mentions), std::move(body));
}

std::string makeSendDGroupMessageRequest(const TMessage& message, const std::string& payloadJson,
                                         const std::string& groupName) {
  Json::Value body = describe(message, dGroupParties(message.from, message.to));
  body["msg"] = payloadJson;
  body["fromNickName"] = message.nickName;
  body["fromGroupName"] = groupName;
  addMentions(message, "f", body);
  // Replies and mentions use this same code; they show only in "parentMsgId" and "f".
  return makeTypedRequest("A00B", std::move(body));
}

}  // namespace lvrx
