// Refreshing the reply counts of a page, once after each login.
#include <algorithm>

#include "chat/codec/messagebodies.h"
#include "chat/db/tdbimpl.h"
#include "chat/message/chaterrors.h"
#include "chat/message/chatrequests.h"
#include "chat/message/messagestore.h"
#include "chat/message/tchatmanager.h"
#include "chat/session/tsessionmanager.h"
#include "common/clock.h"
#include "common/json.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

GatewayRequest makeCountRequest(const SessionParties& parties, ChatType chatType,
                                const MessageList& messages, bool mentions) {
  const auto& [own, peer] = parties;
  if (chatType == ChatType::NGroup) {
    return makeRelayedRequest(
        parties, makeQueryReplyCountNGroupRequest(own, peer, messages, mentions), kBriefRequest);
  }
  const bool group = !isSingleDomain(chatType);
  LvrxCommand command = group ? CMD_G_QUERY_MSG_REPLY_COUNT : CMD_S_QUERY_MSG_REPLY_COUNT;
  if (mentions) command.command = CMD_G_SYNC_REPLY_COUNT_AT_MSG.command;
  return makeSessionRequest(parties, group, command,
                            makeQueryReplyCountRequest(own, peer, messages, group), kBriefRequest);
}

void takeReplyCount(TMessage& message, int count) {
  if (count > message.replyCount) {
    message.unreadReplyCount += count - message.replyCount;
  } else if (count < message.replyCount) {
    message.unreadReplyCount = std::min(message.unreadReplyCount, count);
  }
  message.replyCount = count;
}

void storeReplyCounts(const std::string& own, const MessageList& messages,
                      const Json::Value& items) {
  std::map<std::string, int> counts;
  for (const Json::Value& item : items) {
    counts[readString(item, "msgId")] = std::max(readInt(item, "replyCount"), 0);
  }
  LVRXDBImpl& db = LVRXDBImpl::getInstance();
  db.inTransaction(own, [&] {
    for (const MessagePtr& message : messages) {
      // Replies may have arrived or been read since the page was loaded.
      if (const MessagePtr row = findStoredMessage(message->sessionId, message->msgId)) {
        message->replyCount = row->replyCount;
        message->unreadReplyCount = row->unreadReplyCount;
      }
      if (counts.contains(message->msgId)) takeReplyCount(*message, counts[message->msgId]);
      message->lastSyncTimestamp = nowMillis();
    }
    using enum MessageColumn;
    return db.updateMessageListColumns(messages, {ReplyCount, UnreadReplyCount, LastSyncTimestamp});
  });
}

}  // namespace

TError TChatManagerImpl::syncMsgReplyCount(const std::string& sessionId, MessageList& messages,
                                           bool mentions, bool notify) {
  const auto isStale = [&](const MessagePtr& message) {
    return message->aliveStatus == AliveStatus::Live &&
           message->lastSyncTimestamp <= loginTimestamp_;
  };
  if (std::ranges::none_of(messages, isStale)) return {};
  const SessionPtr session = TSessionManager::findSession(sessionId);
  if (!session) {
    LOG_ERROR << "syncMsgReplyCount session not found for sessionId:" << sessionId;
    return {kErrSessionNotStored, ""};
  }
  SessionParties parties;
  if (TError valid = splitSessionId(sessionId, parties); !valid.isSuccess()) return valid;

  Json::Value reply;
  const TError result =
      askGateway(client_, makeCountRequest(parties, session->chatType, messages, mentions), reply);
  const Json::Value& items = member(reply, "data");
  if (!result.isSuccess() || !items.isArray()) return result;
  storeReplyCounts(parties.own, messages, items);
  if (notify) listeners_.post (&IChatListener::onMsgReplyCountUpdated)(messages);
  return result;
}

}  // namespace lvrx
