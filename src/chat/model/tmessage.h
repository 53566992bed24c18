#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "chat/model/enums.h"
#include "chat/model/fwd.h"
#include "common/terror.h"

namespace lvrx {

// One message of a session, a reply to one, or a topic seen as a message. Times are milliseconds
// since the Unix epoch.
struct TMessage {
  TMessage();  // With a new `msgId`.
  TMessage(std::string from, std::string to, ChatType chatType, std::string content);

  // Completes the record before a send: the time, the id and the session id, where missing.
  void fillDefaults();

  // The styled JSON text that travels inside a sent message.
  std::string toPayloadJson() const;
  std::string toPayloadJsonWithChatType(ChatType payloadChatType) const;

  // Compares the message and its states; not its keys, mentions, replies or sync marks.
  bool operator==(const TMessage& other) const;

  std::string msgId;   // Unique across sessions.
  uint64_t seqId = 0;  // See seqid.h.
  std::string sessionId;
  std::string from;
  std::string to;
  ChatType chatType = ChatType::Single;
  int64_t timestamp = 0;
  MsgType msgType = MsgType::Normal;
  BodyType bodyType = BodyType::Unset;
  std::string content;
  bool readed = false;
  SendStatus status = SendStatus::New;
  AliveStatus aliveStatus = AliveStatus::Live;
  int32_t ackStatus = 0;
  bool deliveredToReceiver = false;  // A resend then goes only to the own devices.
  int32_t eventType = 0;             // The gateway event behind a notification.
  int32_t priority = 0;
  std::string fileFormat;
  std::string senderKey;    // Not stored.
  std::string receiverKey;  // Not stored.
  std::string ext;          // JSON text.
  bool isEmail = false;     // Not stored.
  bool isOffline = false;   // Pulled rather than pushed. Not stored.
  std::string parentMsgId;  // Empty unless the message is a reply.
  std::string lastReplyMsgId;
  int64_t lastReplyMsgTime = 0;
  int32_t replyCount = 0;
  int32_t unreadReplyCount = 0;
  std::string atQuarids;  // The mentioned addresses, joined with commas.
  std::string nickName;   // The sender's.
  int64_t lastSyncTimestamp = 0;
  // The number of the event, pushed or pulled, that brought the message here; 0 when none did. A
  // clear of the unread count covers what arrived by its own event or before. Each gateway numbers
  // its events, so the number goes with the gateway that gave it ("host:port").
  int64_t arrivalEventSeqId = 0;
  std::string arrivalGateway;
  int32_t suspicious = 0;  // The gateway's verdict on the sender. Not stored.
};

// Names a message without holding it.
struct MessageRef {
  bool operator==(const MessageRef&) const = default;

  std::string sessionId;
  std::string msgId;
};

// Whether a mention list (`TMessage::atQuarids`) names `address`. The list has no word for
// everybody: a mention of all members lists them all. Addresses compare as accounts do, without
// blanks around them and without case.
bool mentionListNames(std::string_view atQuarids, std::string_view address);

// Reads a payload into `message`, which is made when empty; fields that a payload does not carry
// keep their values. Code 4, and `message` untouched, unless `text` is a JSON object.
TError parseMessagePayload(const std::string& text, MessagePtr& message);
// The same, letting go of `text` before the fields are copied out of the parsed payload: a
// received payload may be tens of megabytes, and this holder may be its last.
TError parseMessagePayload(std::shared_ptr<const std::string> text, MessagePtr& message);

// The simplest message body: {"text": ...}.
struct TMessageBodyTest {
  // A body that is not a JSON object reads as "[INVALID MESSAGE BODY]".
  static TMessageBodyTest fromJson(const std::string& json);
  std::string toJson() const;

  bool operator==(const TMessageBodyTest&) const = default;

  std::string text;
};

}  // namespace lvrx
