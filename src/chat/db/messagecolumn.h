#pragma once

#include <cstdint>

namespace lvrx {

// The columns of a message table, by position.
enum class MessageColumn : uint8_t {
  SessionId,
  ChatType,
  From,
  To,
  MsgId,
  SeqId,
  MsgType,
  BodyType,
  Readed,
  Timestamp,
  Content,
  FileFormat,
  EventType,
  AliveStatus,
  Status,
  AckStatus,
  Priority,
  DeliveredToReceiver,
  Ext,
  ParentMsgId,
  LastReplyMsgId,
  LastReplyMsgTime,
  ReplyCount,
  UnreadReplyCount,
  AtQuarids,
  LastSyncTimestamp,
  NickName,
  ArrivalEventSeqId,
  ArrivalGateway,
};

}  // namespace lvrx
