// A message as a list of search results shows it, read from its index row without a record.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "chat/model/enums.h"
#include "chat/model/tmessage.h"
#include "common/json.h"

namespace lvrx {

// The fields of a TMessage that a list shows, of the same types but for the texts, which are views
// (a std::string_view or a JsonText) into whatever the view was made from.
struct TMessageView {
  // Views into `message`, which must outlive the result.
  static TMessageView of(const TMessage& message);

  StyledValue msgId = std::string_view();
  uint64_t seqId = 0;
  StyledValue sessionId = std::string_view();
  StyledValue from = std::string_view();
  StyledValue to = std::string_view();
  ChatType chatType = ChatType::Single;
  int64_t timestamp = 0;
  MsgType msgType = MsgType::Normal;
  BodyType bodyType = BodyType::Unset;
  StyledValue content = std::string_view();
  bool readed = false;
  SendStatus status = SendStatus::New;
  AliveStatus aliveStatus = AliveStatus::Live;
  int32_t ackStatus = 0;
  bool deliveredToReceiver = false;
  int32_t eventType = 0;
  int32_t priority = 0;
  StyledValue fileFormat = std::string_view();
  StyledValue senderKey = std::string_view();
  StyledValue receiverKey = std::string_view();
  StyledValue ext = std::string_view();
  StyledValue parentMsgId = std::string_view();
  StyledValue lastReplyMsgId = std::string_view();
  int64_t lastReplyMsgTime = 0;
  int32_t replyCount = 0;
  int32_t unreadReplyCount = 0;
  StyledValue atQuarids = std::string_view();
  StyledValue nickName = std::string_view();
};

// Takes each message that a search finds, as a view that is valid during the call only.
using FoundMessageVisitor = std::function<void(const TMessageView&)>;

inline TMessageView TMessageView::of(const TMessage& message) {
  return {
      .msgId = message.msgId,
      .seqId = message.seqId,
      .sessionId = message.sessionId,
      .from = message.from,
      .to = message.to,
      .chatType = message.chatType,
      .timestamp = message.timestamp,
      .msgType = message.msgType,
      .bodyType = message.bodyType,
      .content = message.content,
      .readed = message.readed,
      .status = message.status,
      .aliveStatus = message.aliveStatus,
      .ackStatus = message.ackStatus,
      .deliveredToReceiver = message.deliveredToReceiver,
      .eventType = message.eventType,
      .priority = message.priority,
      .fileFormat = message.fileFormat,
      .senderKey = message.senderKey,
      .receiverKey = message.receiverKey,
      .ext = message.ext,
      .parentMsgId = message.parentMsgId,
      .lastReplyMsgId = message.lastReplyMsgId,
      .lastReplyMsgTime = message.lastReplyMsgTime,
      .replyCount = message.replyCount,
      .unreadReplyCount = message.unreadReplyCount,
      .atQuarids = message.atQuarids,
      .nickName = message.nickName,
  };
}

}  // namespace lvrx
