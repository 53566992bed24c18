#include "chat/message/chatrequests.h"

#include "chat/api/iclient.h"
#include "chat/api/icontactmanager.h"
#include "chat/codec/groupkind.h"
#include "chat/model/quarid.h"
#include "chat/session/tsessionmanager.h"
#include "common/ids.h"
#include "tlog/log.h"

namespace lvrx {

SessionParties partiesOf(const TSession& session) {
  return {sessionOwner(session.sessionId), sessionPeer(session.sessionId)};
}

TError splitSessionId(const std::string& sessionId, SessionParties& parties) {
  parties = {sessionOwner(sessionId), sessionPeer(sessionId)};
  if (!parties.own.empty() && !parties.peer.empty()) return {};
  LOG_INFO << " myQuarid " << parties.own << " or groupQuarid " << parties.peer << " is invalid";
  return {kErrBadParameter, " params are wrong"};
}

bool isNGroup(IClient& client, const SessionParties& parties) {
  return groupKindOf(client, parties.own, parties.peer) == GroupKind::NGroup;
}

bool isPersonsChat(IClient& client, const std::string& sessionId) {
  const SessionPtr session = TSessionManager::findSession(sessionId);
  if (session && session->chatType != ChatType::Single) return false;
  QuaridPtr detail;
  client.getContactManager().getQuridDetailFromServer(sessionPeer(sessionId), detail);
  if (detail) return detail->type == ContactType::Person;
  return session && session->contactType == ContactType::Person;
}

GatewayRequest makeSessionRequest(const SessionParties& parties, bool atGroup, LvrxCommand command,
                                  std::string body, const RequestOptions& options) {
  return {.command = command,
          .sender = parties.own,
          .via = atGroup ? parties.peer : parties.own,
          .body = std::move(body),
          .options = options};
}

GatewayRequest makeRelayedRequest(const SessionParties& parties, std::string body,
                                  const RequestOptions& options) {
  return {.command = CMD_DGROUP_OPERATION,
          .sender = parties.own,
          .receiver = parties.peer,
          .body = std::move(body),
          .options = options};
}

}  // namespace lvrx
