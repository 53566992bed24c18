#pragma once

#include <cstdint>
#include <string>

#include "chat/model/enums.h"
#include "chat/model/fwd.h"
#include "chat/model/statusbits.h"

namespace lvrx {

// A post with a title that one address sends to several. Its replies are messages of the topic's
// session whose `parentMsgId` is the topic id.
struct TTopic {
  std::string sessionId;  // `myQuarid`, ":", the topic id.
  std::string myQuarid;
  std::string proposerQuarid;
  std::string receiverQuarids;  // Joined with commas.
  std::string ccQuarids;        // Joined with commas.
  std::string title;
  std::string titlePinyin;
  int64_t createTime = 0;  // Times are milliseconds since the Unix epoch.
  int32_t unreadReplyCount = 0;
  int32_t replyCount = 0;
  int32_t lastEventSeqId = 0;
  int64_t lastMsgTime = 0;  // Of the newest reply.
  std::string lastMsgId;
  std::string content;  // Of the post itself.
  BodyType bodyType = BodyType::Unspecified;
  int64_t seqId = 0;  // See seqid.h.
  std::string ext;    // JSON text.
  AliveStatus aliveStatus = AliveStatus::Live;
  SendStatus status = SendStatus::New;
  int32_t readed = 0;
  int32_t sessionStatus = kStatusConfirmed;  // See statusbits.h.
  std::string draft;
  std::string msgTableName;  // Holds the replies. Set by the database.
};

// The topic manager hands topics in and out as messages. Both conversions make their target when
// it is empty and leave alone the fields that have no counterpart.

// A message without a session id starts a topic of its sender whose id is the message's. The title
// is the "title" of a content that is a JSON object; the receivers are the message's mentions.
void topicFromMessage(const TMessage& message, TopicPtr& topic);
void messageFromTopic(const TTopic& topic, MessagePtr& message);

}  // namespace lvrx
