#pragma once

#include <json/json.h>

#include <algorithm>
#include <array>
#include <string>
#include <tuple>

#include "chat/model/enums.h"
#include "chat/model/fwd.h"
#include "common/json.h"
#include "common/terror.h"

// Messages and sessions as JavaScript sees them.
namespace lvrx {

// The members that every form of a message has; the texts are views into `message`.
using MessageMembers = std::array<StyledMember, 27>;
MessageMembers messageMembers(const TMessage& message);
// The same of a TMessage or a TMessageView.
template <typename Message>
MessageMembers messageMembersOf(const Message& message) {
  return {{
      {"msgId", message.msgId},
      {"sessionId", message.sessionId},
      {"from", message.from},
      {"to", message.to},
      {"chatType", int64_t{toNumber(message.chatType)}},
      {"timestamp", message.timestamp},
      {"msgType", int64_t{toNumber(message.msgType)}},
      {"bodyType", int64_t{toNumber(message.bodyType)}},
      {"content", message.content},
      {"readed", message.readed},
      {"status", int64_t{toNumber(message.status)}},
      {"aliveStatus", int64_t{toNumber(message.aliveStatus)}},
      {"ackStatus", int64_t{message.ackStatus}},
      {"deliveredToReceiver", message.deliveredToReceiver},
      {"eventType", int64_t{message.eventType}},
      {"priority", int64_t{message.priority}},
      {"fileFormat", message.fileFormat},
      {"senderKey", message.senderKey},
      {"receiverKey", message.receiverKey},
      {"ext", message.ext},
      {"parentMsgId", message.parentMsgId},
      {"lastReplyMsgId", message.lastReplyMsgId},
      {"lastReplyMsgTime", message.lastReplyMsgTime},
      {"replyCount", int64_t{message.replyCount}},
      {"unreadReplyCount", int64_t{message.unreadReplyCount}},
      {"atQuarids", message.atQuarids},
      {"nickName", message.nickName},
  }};
}

// A message as a list holds it: its members, then "seqId".
using ListedMessage = std::array<StyledMember, std::tuple_size_v<MessageMembers> + 1>;
// The members of a listed message, of a TMessage or a TMessageView.
template <typename Message>
ListedMessage unsortedListedMessage(const Message& message) {
  ListedMessage members;
  std::ranges::copy(messageMembersOf(message), members.begin());
  members.back() = {"seqId", uint64_t{message.seqId}};
  return members;
}

Json::Value commonMessageMembers(const TMessage& message);

// A message inside another object; a vCard message also has its parsed "vcard".
Json::Value messageToJsonValue(const TMessage& message);
void appendMessageJson(Json::Value& object, const char* key, const TMessage& message);

// A message that stands alone, which adds "seqId" and "isOffline".
Json::Value wholeMessageToJsonValue(const TMessage& message);
std::string messageToJson(const TMessage& message);

Json::Value sessionToJsonValue(const TSession& session);
void appendSessionJson(Json::Value& object, const char* key, const TSession& session);

// The session's members beside "code" and "desc".
std::string sessionToJson(const TSession& session, const TError& error);

}  // namespace lvrx
