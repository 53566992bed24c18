// Deleting messages: on the server first, then here.
#include "chat/codec/byview.h"
#include "chat/codec/messagebodies.h"
#include "chat/db/tdbimpl.h"
#include "chat/message/chaterrors.h"
#include "chat/message/chatrequests.h"
#include "chat/message/messagestore.h"
#include "chat/message/tchatmanager.h"
#include "chat/message/withdrawalsteps.h"
#include "chat/model/clientconfig.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

constexpr ByView<LvrxCommand> kSingleDeletes{CMD_S_DELETE_MESSAGE, CMD_S_DELETE_REPLY_MESSAGE,
                                             inSingleSpace(CMD_G_DELETE_AT_MSG),
                                             inSingleSpace(CMD_G_DELETE_REPLY_AT_MSG)};
constexpr ByView<LvrxCommand> kGroupDeletes{CMD_G_DELETE_MESSAGE, CMD_G_DELETE_REPLY_MESSAGE,
                                            CMD_G_DELETE_AT_MSG, CMD_G_DELETE_REPLY_AT_MSG};

GatewayRequest makeDeleteRequest(const SessionParties& parties, const TMessage& message) {
  const auto& [own, peer] = parties;
  const std::string& parent = message.parentMsgId;
  if (message.chatType == ChatType::NGroup) {
    return makeRelayedRequest(
        parties,
        makeDeleteMessageNGroupRequest(own, peer, message.msgId, parent, hasMentions(message)), {});
  }
  const bool single = isSingleDomain(message.chatType);
  GatewayRequest request = makeSessionRequest(
      parties, !single, (single ? kSingleDeletes : kGroupDeletes).of(parent, hasMentions(message)),
      makeDeleteMessageRequest(own, peer, message.msgId, parent), {});
  request.packetId = message.msgId;
  return request;
}

GatewayRequest makeBatchRequest(IClient& client, const SessionParties& parties,
                                const std::set<std::string>& msgIds, bool single) {
  const auto& [own, peer] = parties;
  const RequestOptions options{client.getClientConfig().getRequestTimeout()};
  GatewayRequest request =
      isNGroup(client, parties)
          ? makeRelayedRequest(parties, makeDeleteMessagesDGroupRequest(own, peer, msgIds), options)
          : makeSessionRequest(parties, !single, (single ? kSingleDeletes : kGroupDeletes).plain,
                               makeDeleteMessagesRequest(own, peer, msgIds), options);
  request.via = single ? own : peer;
  return request;
}

// A D-group has no request for deleting: there it is enough that the gateway is known.
TError askToDelete(IClient& client, const SessionParties& parties, const GatewayRequest& request,
                   SourceLocation origin = SourceLocation::current()) {
  if (!parties.peer.starts_with("d.")) return askGateway(client, request, origin);
  std::string gateway;
  return checkTargetLink(client, request.via.empty() ? parties.peer : request.via, gateway);
}

}  // namespace

TError TChatManagerImpl::deleteMessage(const std::string& sessionId, const std::string& msgId,
                                       bool wipe) {
  const MessagePtr message = findStoredMessage(sessionId, msgId);
  if (!message) return {kErrNothingToDelete, ""};
  if (TError result = deleteMessageFromServer(*message); !result.isSuccess()) return result;
  if (deleteLocally(*message, wipe)) return {};
  // The server has deleted it: the peer and the other devices hear of it.
  if (findStoredMessage(sessionId, msgId)) {
    return {kErrMessageNotSaved, "deleted on the server, but the delete was not stored here"};
  }
  return {kErrMessageNotFound, ""};
}

TError TChatManagerImpl::deleteMessagesFromServer(const std::string& sessionId,
                                                  const std::vector<std::string>& msgIds,
                                                  bool singleChat) {
  if (msgIds.empty() || sessionId.empty()) {
    LOG_ERROR << "msgIdList or sessionId is null " << msgIds.size();
    return {kErrBadParameter, " msgIdList or sessionId is null"};
  }
  SessionParties parties;
  if (TError valid = splitSessionId(sessionId, parties); !valid.isSuccess()) return valid;
  const GatewayRequest request =
      makeBatchRequest(client_, parties, {msgIds.begin(), msgIds.end()}, singleChat);
  if (TError result = askToDelete(client_, parties, request); !result.isSuccess()) return result;

  for (const std::string& msgId : msgIds) {
    const MessagePtr message = findStoredMessage(sessionId, msgId);
    if (!message) continue;
    // Replies and mentions have commands of their own. The batch was accepted, whatever they say.
    deleteMessageFromServer(*message);
    deleteLocally(*message, /*wipe=*/false);
  }
  return {};
}

TError TChatManagerImpl::deleteSessionMessagesFromServer(const std::string&) { return {}; }

TError TChatManagerImpl::deleteMessageFromServer(const TMessage& message) {
  SessionParties parties;
  if (TError valid = splitSessionId(message.sessionId, parties); !valid.isSuccess()) return valid;
  return askToDelete(client_, parties, makeDeleteRequest(parties, message));
}

bool TChatManagerImpl::deleteLocally(const TMessage& message, bool wipe) {
  // The row as the delete found it: the notice of this delete may reach this device too, and
  // whichever of the two withdraws the row first takes it off the count.
  const MessagePtr before = db_.deleteMessage(message.sessionId, message.msgId, wipe);
  if (!before) return false;
  // The database takes a reply off its parent's replies, and recounts, itself.
  updateAtMsgCountForMessage(message);
  return true;
}

}  // namespace lvrx
