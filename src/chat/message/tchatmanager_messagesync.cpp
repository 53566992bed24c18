// Fetching messages from the server: by id, by page, and to fill the holes of a stored page.
#include <algorithm>
#include <map>
#include <optional>

#include "chat/api/igroupmanager.h"
#include "chat/codec/byview.h"
#include "chat/codec/commalist.h"
#include "chat/codec/messagebodies.h"
#include "chat/codec/receivedmessage.h"
#include "chat/db/tdbimpl.h"
#include "chat/message/chatrequests.h"
#include "chat/message/messagestore.h"
#include "chat/message/seqgaps.h"
#include "chat/message/tchatmanager.h"
#include "chat/model/clientconfig.h"
#include "chat/model/seqid.h"
#include "chat/session/grouptenure.h"
#include "chat/session/sessionchanges.h"
#include "chat/session/tsessionmanager.h"
#include "common/ids.h"
#include "connect/linkerrors.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

constexpr ByView<LvrxCommand> kSinglePages{CMD_S_SYNC_MESSAGES, CMD_S_SYNC_REPLY_MESSAGE,
                                           inSingleSpace(CMD_G_SYNC_AT_MSG_LIST),
                                           inSingleSpace(CMD_G_SYNC_REPLY_AT_MSG_LIST)};
constexpr ByView<LvrxCommand> kGroupPages{CMD_G_SYNC_MESSAGES, CMD_G_SYNC_REPLY_MESSAGE,
                                          CMD_G_SYNC_AT_MSG_LIST, CMD_G_SYNC_REPLY_AT_MSG_LIST};

LvrxCommand pageCommand(const ServerPageQuery& query) {
  const auto& commands = isSingleDomain(query.chatType) ? kSinglePages : kGroupPages;
  return commands.of(query.parentMsgId, query.mentions);
}

GatewayRequest makePageRequest(IClient& client, const SessionParties& parties,
                               const ServerPageQuery& query) {
  const RequestOptions options{
      query.timeout.count() != 0 ? query.timeout : client.getClientConfig().getRequestTimeout(),
      LinkChoice::Short};
  if (isNGroup(client, parties)) {
    return makeRelayedRequest(parties, makeSyncMessagesNGroupRequest(query), options);
  }
  return makeSessionRequest(parties, !isSingleDomain(query.chatType), pageCommand(query),
                            makeSyncMessagesRequest(query), options);
}

GatewayRequest makeByIdRequest(IClient& client, const SessionParties& parties, bool group,
                               const std::vector<std::string>& msgIds,
                               std::chrono::milliseconds timeout) {
  const auto& [own, peer] = parties;
  const RequestOptions options{timeout, LinkChoice::Short};
  if (group && isNGroup(client, parties)) {
    return makeRelayedRequest(
        parties, makeQueryMessagesNGroupRequest(own, peer, msgIds, /*mentions=*/false), options);
  }
  return makeSessionRequest(parties, group, group ? CMD_G_QUERY_GROUP_MSGS : CMD_S_QUERY_MSGS,
                            makeQueryMessagesRequest(own, peer, msgIds, group), options);
}

// Null for an unreadable item.
MessagePtr readPageItem(IClient& client, const SessionParties& parties,
                        const ServerPageQuery& query, const Json::Value& item) {
  MessagePtr message;
  const int code = parseMessage(client, parties.own, parties.peer, item, message, query.chatType,
                                readString(item, "shareKey"))
                       .code;
  if (code == kOk || code == kErrGroupDecryption) {
    message->status = SendStatus::Sent;
    message->sessionId = query.sessionId;
    message->chatType = query.chatType;
    if (message->msgId != query.parentMsgId) message->parentMsgId = query.parentMsgId;
  } else if (code != kAlreadyStored) {
    return nullptr;
  }
  scaleSeqId(*message);
  return message;
}

}  // namespace

TError TChatManagerImpl::syncMessages(ChatType chatType, const std::string& quarid,
                                      const std::string& peer,
                                      const std::vector<std::string>& msgIds,
                                      const std::string& parentMsgId, MessageList& messages) {
  const GatewayRequest request =
      makeByIdRequest(client_, {quarid, peer}, chatType != ChatType::Single, msgIds, kShortTimeout);
  Json::Value reply;
  if (TError result = askGateway(client_, request, reply); !result.isSuccess()) return result;

  for (const Json::Value& item : readArray(reply, "data")) {
    MessagePtr message;
    if (!parseMessage(client_, quarid, peer, item, message, chatType).isSuccess()) continue;
    message->status = SendStatus::Sent;
    message->sessionId = makeSessionId(quarid, peer);
    message->chatType = chatType;
    message->parentMsgId = parentMsgId;
    scaleSeqId(*message);
    messages.push_back(message);
  }
  return {};
}

TError TChatManagerImpl::getMsgDetailByMsgIds(const std::string& quarid, const std::string& peer,
                                              const std::vector<std::string>& msgIds,
                                              MessageList& messages) {
  const GatewayRequest request = makeByIdRequest(client_, {quarid, peer}, /*group=*/false, msgIds,
                                                 client_.getClientConfig().getRequestTimeout());
  Json::Value reply;
  if (TError result = askGateway(client_, request, reply); !result.isSuccess()) return result;

  const Json::Value& items = member(reply, "data");
  if (!items.isArray()) {
    LOG_ERROR << "getMsgDetailByMsgId return no data" << joinWithComma(msgIds);
    return {kErrFailed, "no single msgList"};
  }
  for (const Json::Value& item : items) {
    MessagePtr message;
    if (parseMessage(client_, quarid, peer, item, message, ChatType::Single).isSuccess()) {
      scaleSeqId(*message);
      messages.push_back(message);
    } else {
      LOG_ERROR << "failed to parse message " << readString(item, "msgId");
    }
  }
  MessageList fresh;
  storeFetched(messages, &fresh);
  announceFetched(fresh);
  return {};
}

MessagePtr TChatManagerImpl::askGroupMessage(const std::string& sessionId, const std::string& msgId,
                                             bool mentions) {
  MessageList fetched;
  const TError result =
      client_.getGroupManager().getMsgDetailByMsgId(sessionId, msgId, fetched, mentions);
  if (!result.isSuccess() || fetched.empty()) return nullptr;
  scaleSeqId(*fetched.front());
  return fetched.front();
}

std::optional<uint64_t> TChatManagerImpl::groupMentionNumber(const std::string& sessionId,
                                                             const std::string& msgId) {
  const MessagePtr detail = askGroupMessage(sessionId, msgId, /*mentions=*/true);
  return detail ? std::optional(detail->seqId) : std::nullopt;
}

MessagePtr TChatManagerImpl::fetchGroupMessage(const std::string& sessionId,
                                               const std::string& msgId) {
  const MessagePtr fetched = askGroupMessage(sessionId, msgId, /*mentions=*/false);
  if (!fetched) return nullptr;
  MessageList fresh;
  if (!storeFetched({fetched}, &fresh)) {
    LOG_ERROR << "could not store fetched msgId:" << msgId;
    return nullptr;
  }
  announceFetched(fresh);
  return findStoredMessage(sessionId, msgId);
}

TError TChatManagerImpl::syncSessionMessages(const ServerPageQuery& query, MessageList& page) {
  // A page of a group that was left since it was decided on would bring the session back.
  GroupTenure& tenure = GroupTenure::instance();
  const GroupTenure::Mark since = query.tenureMark != 0 ? query.tenureMark : tenure.mark();
  if (!tenure.heldSince(query.sessionId, since)) return groupLeftMeanwhile();
  TSessionManager::getSession(client_, query.sessionId, query.chatType, /*status=*/0,
                              /*create=*/true);
  SessionParties parties;
  if (TError valid = splitSessionId(query.sessionId, parties); !valid.isSuccess()) return valid;
  ServerPageQuery asked = query;
  Json::Value reply;
  // The gateway may answer every page so: each call passes no more numbers than a page holds.
  for (int passes = 0;;) {
    const TError result = askGateway(client_, makePageRequest(client_, parties, asked), reply);
    if (result.isSuccess()) break;
    if (!isTooLargeReply(result)) return result;
    // A message too large to be received must not keep the others from being fetched: smaller
    // pages bring those nearer, and the message itself is left to a placeholder.
    if (asked.pageSize > 1) {
      asked.pageSize /= 2;
      continue;
    }
    const MessagePtr placeholder =
        ++passes <= std::max(query.pageSize, 1) ? passNearestUnknown(asked) : nullptr;
    if (!placeholder) return result;
    LOG_ERROR << query.sessionId
              << " message too large to receive, left out: seqId:" << placeholder->seqId;
    storeFetched({placeholder});
    asked.pageSize = query.pageSize;
  }

  if (const Json::Value& items = member(reply, "data"); items.isArray()) {
    MessageList rows;
    for (const Json::Value& item : items) {
      rows.push_back(readPageItem(client_, parties, asked, item));
    }
    sortMessagesBySeqId(rows);
    const MessageList placeholders = makePlaceholders(asked, rows);
    rows.insert(rows.end(), placeholders.begin(), placeholders.end());
    MessageList fresh;
    if (!tenure.heldSince(query.sessionId, since)) return groupLeftMeanwhile();
    storeFetched(rows, &fresh);
    if (!tenure.heldSince(query.sessionId, since)) {
      takeBackSession(query.sessionId);
      return groupLeftMeanwhile();
    }
    announceFetched(fresh);
  }
  page.clear();
  db_.getMessagePage(query.sessionId, toLocalSeqId(query.seq), query.pageSize, page, query.older,
                     /*includeAll=*/false, query.parentMsgId, query.mentions);
  return {};
}

void TChatManagerImpl::announceFetched(const MessageList& fresh) {
  if (fresh.empty()) return;
  listeners_.post (&IChatListener::onRecvOfflineMsgs)(fresh);
}

TError TChatManagerImpl::syncFromServer(const std::vector<int64_t>& checkpoints,
                                        const MessageList& stored, ServerPageQuery query,
                                        MessageList& page) {
  const bool nothingOlder = query.older && query.seq <= 1;
  if (nothingOlder) return {};
  if (!contains(query.sessionId, ":")) return {kErrNoSuchSession, ""};
  return planGapRequest(checkpoints, stored, query) ? syncSessionMessages(query, page) : TError();
}

}  // namespace lvrx
