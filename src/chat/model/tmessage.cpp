#include "chat/model/tmessage.h"

#include <utility>

#include "common/clock.h"
#include "common/ids.h"
#include "common/json.h"
#include "common/text.h"

namespace lvrx {

bool mentionListNames(std::string_view atQuarids, std::string_view address) {
  const std::string wanted = accountAddress(address);
  if (wanted.empty()) return false;
  for (const std::string& named : splitString(atQuarids, ',')) {
    if (accountAddress(named) == wanted) return true;
  }
  return false;
}

TMessage::TMessage() : msgId(createGuid()) {}

TMessage::TMessage(std::string from, std::string to, ChatType chatType, std::string content)
    : msgId(createGuid()),
      sessionId(makeSessionId(from, to)),
      from(std::move(from)),
      to(std::move(to)),
      chatType(chatType),
      content(std::move(content)) {}

void TMessage::fillDefaults() {
  if (timestamp == 0) timestamp = nowMillis();
  if (msgId.empty()) msgId = createGuid();
  if (sessionId.empty()) sessionId = makeSessionId(from, to);
}

std::string TMessage::toPayloadJson() const { return toPayloadJsonWithChatType(chatType); }

std::string TMessage::toPayloadJsonWithChatType(ChatType payloadChatType) const {
  Json::Value payload;
  payload["msg_id"] = msgId;
  payload["session_id"] = sessionId;
  payload["from"] = from;
  payload["to"] = to;
  payload["time_stamp"] = timestamp;
  payload["chat_type"] = toNumber(payloadChatType);
  payload["body_type"] = toNumber(bodyType);
  payload["status"] = toNumber(status);
  payload["content"] = content;
  payload["atQuarids"] = atQuarids;
  payload["transmit_type"] = toNumber(msgType);
  payload["nickName"] = nickName;
  if (!parentMsgId.empty()) payload["parentMsgId"] = parentMsgId;
  return styledJson(payload);
}

namespace {

void readPayload(const Json::Value& payload, MessagePtr& message) {
  if (!message) message = std::make_shared<TMessage>();
  message->msgId = readString(payload, "msg_id");
  message->sessionId = readString(payload, "session_id");
  message->from = readString(payload, "from");
  message->to = readString(payload, "to");
  message->timestamp = readInt64(payload, "time_stamp");
  message->chatType = ChatType{readInt(payload, "chat_type")};
  message->bodyType = BodyType{readInt(payload, "body_type")};
  message->status = SendStatus{readInt(payload, "status")};
  message->content = readString(payload, "content");
  message->parentMsgId = readString(payload, "parentMsgId");
  message->isEmail = readBool(payload, "email");
  message->atQuarids = readString(payload, "atQuarids");
  message->msgType = MsgType{readInt(payload, "transmit_type")};
  message->nickName = readString(payload, "nickName");
  message->lastSyncTimestamp = nowMillis();
}

}  // namespace

TError parseMessagePayload(const std::string& text, MessagePtr& message) {
  Json::Value payload;
  if (TError error = parseJsonObject(text, payload); !error.isSuccess()) return error;
  readPayload(payload, message);
  return {};
}

TError parseMessagePayload(std::shared_ptr<const std::string> text, MessagePtr& message) {
  Json::Value payload;
  TError error = parseJsonObject(text ? std::string_view(*text) : std::string_view(), payload);
  text.reset();
  if (!error.isSuccess()) return error;
  readPayload(payload, message);
  return {};
}

TMessageBodyTest TMessageBodyTest::fromJson(const std::string& json) {
  const Json::Value body = parseJsonOrNull(json);
  return {body.isObject() ? readString(body, "text") : "[INVALID MESSAGE BODY]"};
}

std::string TMessageBodyTest::toJson() const {
  Json::Value body;
  body["text"] = text;
  return jsonToString(body);
}

}  // namespace lvrx
