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
      }
      // What the server counts beyond the replies known here is its part of the thread's unread
      // count, which the replies stored later stand for (`MessageTables::recountThread`).
      if (const auto count = counts.find(message->msgId); count != counts.end()) {
        if (!db.raiseThreadPart(message->sessionId, count->second - message->replyCount,
                                message->msgId)) {
          return false;
        }
        message->replyCount = count->second;
      }
      message->lastSyncTimestamp = nowMillis();
    }
    using enum MessageColumn;
    if (!db.updateMessageListColumns(messages, {ReplyCount, LastSyncTimestamp})) return false;
    // The threads' counts, as the write recounted them.
    for (const MessagePtr& message : messages) {
      if (const MessagePtr row = findStoredMessage(message->sessionId, message->msgId)) {
        message->unreadReplyCount = row->unreadReplyCount;
      }
    }
    return true;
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
