#include "chat/model/ttopic.h"

#include "chat/model/tmessage.h"
#include "common/ids.h"
#include "common/json.h"
#include "common/pinyin.h"

namespace lvrx {

void topicFromMessage(const TMessage& message, TopicPtr& topic) {
  if (!topic) topic = std::make_shared<TTopic>();
  if (message.sessionId.empty()) {
    topic->sessionId = makeSessionId(message.from, message.msgId);
    topic->myQuarid = message.from;
  } else {
    topic->sessionId = message.sessionId;
    topic->myQuarid = sessionOwner(message.sessionId);
  }
  topic->seqId = static_cast<int64_t>(message.seqId);
  topic->proposerQuarid = message.from;
  topic->bodyType = message.bodyType;
  topic->content = message.content;
  if (const Json::Value content = parseJsonOrNull(message.content); content.isObject()) {
    topic->title = readString(content, "title");
    topic->titlePinyin = textToPinyin(topic->title);
  }
  if (!message.atQuarids.empty()) topic->receiverQuarids = message.atQuarids;
  if (!message.ext.empty()) topic->ext = message.ext;
}

void messageFromTopic(const TTopic& topic, MessagePtr& message) {
  if (!message) message = std::make_shared<TMessage>();
  message->chatType = ChatType::Topic;
  message->sessionId = topic.sessionId;
  message->msgId = sessionPeer(topic.sessionId);
  message->seqId = static_cast<uint64_t>(topic.seqId);
  message->from = topic.proposerQuarid;
  message->to = topic.myQuarid;
  message->timestamp = topic.createTime;
  message->bodyType = topic.bodyType;
  message->content = topic.content;
  message->ext = topic.ext;
  message->lastReplyMsgId = topic.lastMsgId;
  message->lastReplyMsgTime = topic.lastMsgTime;
  message->replyCount = topic.replyCount;
  message->unreadReplyCount = topic.unreadReplyCount;
  message->aliveStatus = topic.aliveStatus;
  message->status = topic.status;
}

}  // namespace lvrx
