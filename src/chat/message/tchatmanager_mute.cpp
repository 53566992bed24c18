// Muting, which the protocol calls "no disturb". C-groups have commands of their own for it.
#include <algorithm>

#include "chat/api/icontactmanager.h"
#include "chat/codec/requestheader.h"
#include "chat/codec/sessionbodies.h"
#include "chat/db/tdbimpl.h"
#include "chat/message/chaterrors.h"
#include "chat/message/chatrequests.h"
#include "chat/message/tchatmanager.h"
#include "chat/model/quarid.h"
#include "chat/model/tcontact.h"
#include "chat/session/sessionrow.h"
#include "chat/session/tsessionmanager.h"
#include "common/ids.h"
#include "common/json.h"
#include "connect/lvrxmessagecmd.h"

namespace lvrx {
namespace {

constexpr int kAlreadySet = 409;  // The gateway's answer to muting a muted single chat.

}  // namespace

TError TChatManagerImpl::setSessionDisturbStatus(const std::string& sessionId, bool disturb) {
  const SessionPtr session = TSessionManager::findSession(sessionId);
  if (!session) return {kErrSessionNotStored, ""};
  const SessionParties parties = partiesOf(*session);
  const bool group = isCGroup(session->chatType);
  const LvrxCommand singleCommand = disturb ? CMD_P_SET_NO_DISTURB : CMD_P_RESTORE_DISTURB;

  const auto command = LVRXMessageCmdManager::getInstance().createCmd(client_);
  command->setDesc("set session disturb status");
  command->setRequest(
      {.header = makeRequestHeader(group ? CMD_SYNC_PUT_USER_STATUS_EVENT : singleCommand,
                                   parties.own, /*packetId=*/{}, /*target=*/{}),
       .payload = makeSetUserStatusRequest(parties.own, parties.peer, disturb),
       .receiverAddress = group ? parties.peer : parties.own,
       .timeout = kShortTimeout});
  command->setCallback([&](const TError& result, const Json::Value&) {
    return onSetSessionDisturbStatusResult(*session, disturb, result);
  });
  return command->execute();
}

TError TChatManagerImpl::onSetSessionDisturbStatusResult(const TSession& session, bool disturb,
                                                         const TError& serverResult) {
  const bool single = !isCGroup(session.chatType);
  const bool accepted = serverResult.isSuccess() || (single && serverResult.code == kAlreadySet);
  if (!accepted) return serverResult;

  const ContactPtr contact =
      single ? storedContactOf(session.sessionId, /*includeDeleted=*/false) : nullptr;
  if (!contact) {
    return setSessionStatusFlag(session.sessionId, kStatusNoDisturb, disturb, KeptBy::Server);
  }
  contact->status = withStatus(contact->status, kStatusNoDisturb, disturb);
  return client_.getContactManager().updateContactKeepCard(contact);
}

TError TChatManagerImpl::getSessionDisturbStatusFromServer(const std::string& sessionId,
                                                           bool& disturb) {
  const SessionPtr session = TSessionManager::findSession(sessionId);
  if (!session) return {kErrSessionNotStored, ""};
  const SessionParties parties = partiesOf(*session);
  const bool group = isCGroup(session->chatType);
  const GatewayRequest request = makeSessionRequest(
      parties, group, group ? CMD_SYNC_GET_USER_STATUS_EVENT : CMD_P_CHECK_SESSION_DISTURB_STATUSS,
      makeGetSessionStatusRequest(parties.own, parties.peer), kBriefRequest);
  Json::Value reply;
  if (TError result = askGateway(client_, request, reply); !result.isSuccess()) return result;

  disturb = readInt(member(reply, "data"), group ? "userStatus" : "status") != 0;
  setSessionStatusFlag(sessionId, kStatusNoDisturb, disturb, KeptBy::ServerToldUs);
  return {};
}

TError TChatManagerImpl::getDisturbSessionsFromServer(const std::string& quarid) {
  const QuaridPtr account = db_.getQuarid(quarid);
  if (!account) {
    std::string gateway;
    return checkTargetLink(client_, quarid, gateway);
  }
  const GatewayRequest request{
      .command = CMD_P_GET_NO_DISTURB_SESSIONS,
      .sender = quarid,
      .body = makeGetNoDisturbSessionsRequest(quarid, account->disturbVersion),
      .options = kBriefRequest};
  Json::Value reply;
  if (TError result = askGateway(client_, request, reply); !result.isSuccess()) return result;

  const Json::Value& data = member(reply, "data");
  int64_t version = member(data, "statuses").isArray() ? readInt64(data, "version") : 0;
  for (const Json::Value& status : readArray(data, "statuses")) {
    const std::string peer = readString(status, "toQuarid");
    if (peer.empty()) continue;
    setSessionStatusFlag(makeSessionId(quarid, peer), kStatusNoDisturb,
                         readInt(status, "status") != 0, KeptBy::ServerToldUs);
    version = std::max(version, readInt64(status, "version"));
  }
  db_.setSyncMark(quarid, SyncMark::DisturbVersion, version);
  return {};
}

}  // namespace lvrx
