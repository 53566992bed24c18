// What the gateway keeps about a session: archived, deleted, its mentions and its ext data.
#include <algorithm>

#include "chat/api/itopicmanager.h"
#include "chat/codec/messagebodies.h"
#include "chat/codec/sessionbodies.h"
#include "chat/db/tdbimpl.h"
#include "chat/message/chaterrors.h"
#include "chat/message/chatrequests.h"
#include "chat/message/tchatmanager.h"
#include "chat/model/clientconfig.h"
#include "chat/session/sessionchanges.h"
#include "chat/session/tsessionmanager.h"
#include "common/ids.h"
#include "common/json.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

// Served by the group's gateway when `atGroup`, else by the own one.
GatewayRequest makeArchiveRequest(IClient& client, const SessionParties& parties, bool single,
                                  bool atGroup, ArchiveStatus status,
                                  const RequestOptions& options) {
  const auto& [own, peer] = parties;
  if (!isNGroup(client, parties)) {
    return makeSessionRequest(parties, atGroup,
                              single ? CMD_S_ARCHIVE_SESSION : CMD_G_ARCHIVE_SESSION,
                              makeArchiveSessionRequest(own, peer, status, !single), options);
  }
  GatewayRequest request =
      makeRelayedRequest(parties, makeArchiveSessionNGroupRequest(own, peer, status), options);
  request.via = atGroup ? peer : own;
  return request;
}

TError archiveAtGateway(IClient& client, const std::string& sessionId, bool archive) {
  const SessionPtr session = TSessionManager::findSession(sessionId);
  if (!session) return {kErrSessionNotStored, ""};
  const ArchiveStatus status = archive ? ArchiveStatus::Archived : ArchiveStatus::Active;
  return askGateway(
      client, makeArchiveRequest(client, partiesOf(*session), isSingleDomain(session->chatType),
                                 isCGroup(session->chatType), status, {kShortTimeout}));
}

GatewayRequest makeMentionCountRequest(IClient& client, const SessionParties& parties) {
  const auto& [own, group] = parties;
  if (isNGroup(client, parties)) {
    return makeRelayedRequest(parties, makeQueryAtMessageCountNGroupRequest(own, group),
                              kBriefRequest);
  }
  return makeSessionRequest(parties, /*atGroup=*/true, CMD_G_QUERY_AT_MSG_COUNT,
                            makeQueryAtMessageCountRequest(own, group), kBriefRequest);
}

}  // namespace

TError TChatManagerImpl::setSessionArchiveStatus(const std::string& sessionId, bool archive) {
  const TError result = isTopicSessionId(sessionId)
                            ? client_.getTopicManager().archiveTopicSession(sessionId, archive)
                            : archiveAtGateway(client_, sessionId, archive);
  if (!result.isSuccess()) return result;
  return setSessionStatusFlag(sessionId, kStatusArchived, archive, KeptBy::Server);
}

TError TChatManagerImpl::deleteSingleSessionFromServer(const std::string& sessionId) {
  if (sessionId.empty()) {
    LOG_ERROR << "sessionId " << sessionId << " is invalid";
    return {kErrBadParameter, "sessionId is invalid"};
  }
  SessionParties parties;
  if (!splitSessionId(sessionId, parties).isSuccess()) {
    return {kErrBadParameter, " myQuarid or otherQuarid is not valid"};
  }
  const RequestOptions options{client_.getClientConfig().getRequestTimeout(), LinkChoice::Short};
  return askGateway(
      client_, makeSessionRequest(parties, /*atGroup=*/false, CMD_DELETE_SESSION,
                                  makeDeleteSessionRequest(parties.own, parties.peer), options));
}

TError TChatManagerImpl::deleteGroupSessionFromServer(const std::string& sessionId) {
  SessionParties parties;
  if (TError valid = splitSessionId(sessionId, parties); !valid.isSuccess()) return valid;
  return askGateway(client_,
                    makeArchiveRequest(client_, parties, /*single=*/false, /*atGroup=*/true,
                                       ArchiveStatus::Removed, kBriefRequest));
}

TError TChatManagerImpl::syncGroupAtMsgCountFromServer(const std::string& sessionId) {
  SessionParties parties;
  if (TError valid = splitSessionId(sessionId, parties); !valid.isSuccess()) return valid;
  Json::Value reply;
  const TError result = askGateway(client_, makeMentionCountRequest(client_, parties), reply);
  if (!result.isSuccess()) return result;

  // The server does not hear of the mentions read on the mention page, and may count them still;
  // it does know of those that have not reached this device, which are its part of the count.
  const int64_t notReadHere =
      readInt(member(reply, "data"), "msgCount") - db_.countReadMentionMessages(sessionId);
  if (!TSessionManager::findSession(sessionId)) return {};
  const bool stored = db_.inTransaction(sessionOwner(sessionId), [&] {
    MessageTables::UnreadParts parts = db_.unreadParts(sessionId);
    parts.mentions = std::max<int64_t>(notReadHere - db_.countMentionMessages(sessionId), 0);
    return db_.setUnreadParts(sessionId, parts);
  });
  if (!stored) return {kErrSessionNotSaved, "mention count not stored"};
  refreshAtMsgCount(sessionId);
  return {};
}

void TChatManagerImpl::modifySingleChatSessionExtDataAsync(const std::string& quarid,
                                                           const std::string& peer,
                                                           const SessionExtData& extData) {
  if (extData.name.empty()) return;
  client_.postMessageTask(trace_task([=, this] {
    const GatewayRequest request{
        .command = CMD_S_MODIFY_SESSION_EXT_DATA,
        .sender = quarid,
        .body = makeModifySessionExtDataRequest(client_, quarid, peer, extData),
        .options = kBriefRequest};
    if (!askGateway(client_, request).isSuccess()) return;
    if (const SessionPtr session = TSessionManager::findSession(makeSessionId(quarid, peer))) {
      setParams(*session, {.title = extData.name});
    }
  }));
}

}  // namespace lvrx
