// Revoking a sent message, and burning one that was to be read once.
#include "chat/codec/byview.h"
#include "chat/codec/messagebodies.h"
#include "chat/message/chaterrors.h"
#include "chat/message/chatrequests.h"
#include "chat/message/messagestore.h"
#include "chat/message/tchatmanager.h"
#include "chat/message/withdrawalsteps.h"

namespace lvrx {
namespace {

constexpr ByView<LvrxCommand> kSingleRevokes{CMD_S_REVOKE_MESSAGE, CMD_S_REVOKE_REPLY_MESSAGE,
                                             CMD_S_REVOKE_MESSAGE,
                                             inSingleSpace(CMD_G_REVOKE_REPLY_AT_MSG)};
constexpr ByView<LvrxCommand> kGroupRevokes{CMD_G_REVOKE_MESSAGE, CMD_G_REVOKE_REPLY_MESSAGE,
                                            CMD_G_REVOKE_MESSAGE, CMD_G_REVOKE_REPLY_AT_MSG};

TError messageNotFound() { return {kErrMessageNotFound, "not find message"}; }

TError messageNotSaved() { return {kErrMessageNotSaved, "fail to save message"}; }

GatewayRequest makeRevokeRequest(const SessionParties& parties, const TMessage& message) {
  const std::string& from = message.from;
  const std::string& to = message.to;
  const std::string& parent = message.parentMsgId;
  if (to.starts_with("d.")) {
    return makeRelayedRequest(parties,
                              makeRevokeMessageDGroupRequest(from, to, message.msgId, parent), {});
  }
  if (message.chatType == ChatType::NGroup) {
    return makeRelayedRequest(
        parties,
        makeRevokeMessageNGroupRequest(from, to, message.msgId, parent, hasMentions(message)), {});
  }
  const auto& commands = message.chatType == ChatType::Single ? kSingleRevokes : kGroupRevokes;
  return {.command = commands.of(parent, hasMentions(message)),
          .sender = parties.own,
          .receiver = parties.peer,
          .body = makeRevokeMessageRequest(from, to, message.msgId, parent,
                                           isCGroup(message.chatType))};
}

// A single chat has a copy of each message at either side's gateway, so `request` is repeated for
// `receiver` at the gateway of `otherSide`, provided that this is known.
TError askBothSides(IClient& client, GatewayRequest request, ChatType chatType,
                    const std::string& otherSide, const std::string& receiver,
                    SourceLocation origin = SourceLocation::current()) {
  const TError result = askGateway(client, request, origin);
  if (!result.isSuccess() || chatType != ChatType::Single) return result;
  if (std::string gateway; !checkTargetLink(client, otherSide, gateway).isSuccess()) return {};
  request.via = otherSide;
  request.receiver = receiver;
  return askGateway(client, request, origin);
}

}  // namespace

TError TChatManagerImpl::revokeMessage(const std::string& sessionId, const std::string& msgId) {
  const MessagePtr message = findStoredMessage(sessionId, msgId);
  if (!message) return messageNotFound();
  SessionParties parties;
  if (TError valid = splitSessionId(sessionId, parties); !valid.isSuccess()) return valid;

  // The event that reports this revoke has to find it done.
  std::unique_lock lock(eventMutex_);
  const TError result = askBothSides(client_, makeRevokeRequest(parties, *message),
                                     message->chatType, message->from, message->from);
  if (!result.isSuccess()) return result;
  const Withdrawn withdrawn =
      withdrawMessage(sessionId, msgId, AliveStatus::Revoked, WithdrawnBy::User);
  lock.unlock();
  if (!withdrawn.before) return messageNotSaved();
  if (!withdrawn.changed) return {};

  uncountWithdrawn(*withdrawn.before);
  updateAtMsgCountForMessage(*withdrawn.before);
  return {};
}

TError TChatManagerImpl::burnMessage(const std::string& sessionId, const std::string& msgId) {
  const MessagePtr message = findStoredMessage(sessionId, msgId);
  if (!message) return messageNotFound();
  if (message->msgType != MsgType::BurnAfterReading) {
    return {kErrMessageNotFound, "not a burn message"};
  }
  SessionParties parties;
  if (TError valid = splitSessionId(sessionId, parties); !valid.isSuccess()) return valid;

  const GatewayRequest request{.command = CMD_S_BURN_AFTER_READ,
                               .sender = parties.own,
                               .receiver = parties.peer,
                               .via = message->from,
                               .body = makeBurnAfterReadRequest(message->from, message->to, msgId)};
  const TError result = askBothSides(client_, request, message->chatType, message->to, parties.own);
  if (!result.isSuccess()) return result;

  const Withdrawn withdrawn =
      withdrawMessage(sessionId, msgId, AliveStatus::Burned, WithdrawnBy::User);
  if (!withdrawn.before) return messageNotSaved();
  if (withdrawn.changed) uncountWithdrawn(*withdrawn.before);
  return {};
}

}  // namespace lvrx
