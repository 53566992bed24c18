// Deleting and archiving topics; deleting and revoking replies.

#include "chat/codec/gatewayrequest.h"
#include "chat/codec/requestheader.h"
#include "chat/codec/topicbodies.h"
#include "chat/db/tdbimpl.h"
#include "chat/db/unreadrule.h"
#include "chat/topic/batchpack.h"
#include "chat/topic/topicerrors.h"
#include "chat/topic/topicmanager.h"
#include "chat/topic/topicrecords.h"
#include "common/ids.h"
#include "common/json.h"
#include "common/text.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

// The event that echoes the request may have got here first: a reply is taken off the count once.
TError withdrawOnRequest(const std::string& sessionId, const std::string& msgId,
                         AliveStatus state) {
  return inTopicTransaction(sessionId, [&] {
    const MessagePtr reply = findReply(sessionId, msgId);
    return reply && withdrawReply(reply, state, WithdrawnBy::User);
  });
}

// Only the author's own gateway decides the result's code.
TError sendRevocation(IClient& client, const BatchPlan& plan, const std::string& body) {
  BatchReport report;
  report.mention(plan.unresolved);
  if (plan.ownTarget.empty()) report.fail(kErrDns, {});
  for (const auto& [target, batch] : plan.batches) {
    const std::vector<std::string> addresses = batch.addresses();
    QZLVRXHeader header =
        makePeerRequestHeader(CMD_TOPIC_REVOKE_REPLY, plan.sender, addresses.front(), {}, target);
    Json::Value reply;
    const TError result = sendAndRead(client, header, body, reply);
    if (result.isSuccess()) continue;
    if (target == plan.ownTarget) {
      report.fail(result.code, addresses);
    } else {
      report.mention(addresses);
    }
  }
  return report.result();
}

}  // namespace

TError TopicManagerImpl::deleteTopicMessage(const std::string& sessionId) {
  if (!findTopic(sessionId)) return {kErrNoSuchTopic, "topic not found"};
  const std::string myQuarid = sessionOwner(sessionId);
  const std::string body =
      makeDeleteTopicSessionRequest(myQuarid, sessionPeer(sessionId), /*deleteAllMsg=*/false);
  const TError result = askGateway(
      client_, {.command = CMD_TOPIC_DELETE_TOPIC_SESSION, .sender = myQuarid, .body = body});
  if (!result.isSuccess()) return result;

  LVRXDBImpl& db = LVRXDBImpl::getInstance();
  db.deleteSessionMessages(sessionId, /*wipe=*/true);
  return storeResult(db.deleteTopic(sessionId, /*removeRow=*/true));
}

// The stored flag follows when the topic list is next fetched.
TError TopicManagerImpl::archiveTopicSession(const std::string& sessionId, bool archive) {
  const std::string myQuarid = sessionOwner(sessionId);
  const std::string body = makeArchiveTopicRequest(myQuarid, sessionPeer(sessionId), archive);
  return askGateway(client_,
                    {.command = CMD_TOPIC_ARCHIVE_TOPIC, .sender = myQuarid, .body = body});
}

// The reply stays deleted on this device even when the gateway refuses.
TError TopicManagerImpl::deleteTopicReply(const std::string& sessionId, const std::string& msgId) {
  const MessagePtr reply = findReply(sessionId, msgId);
  if (!reply) return {kErrTopicRecordMissing, "msdeleteTopicReply replyMsg not exists"};
  const TError stored = withdrawOnRequest(sessionId, msgId, AliveStatus::Deleted);
  if (!stored.isSuccess()) return stored;

  const std::string myQuarid = sessionOwner(sessionId);
  const std::string body = makeDeleteTopicReplyRequest(myQuarid, reply->parentMsgId, msgId);
  return askGateway(client_, {.command = CMD_TOPIC_DELETE_REPLY, .sender = myQuarid, .body = body});
}

TError TopicManagerImpl::revokeTopicReply(const std::string& sessionId, const std::string& msgId) {
  const MessagePtr reply = findReply(sessionId, msgId);
  const TopicPtr topic = findTopic(sessionId);
  if (!reply || !topic) {
    LOG_ERROR << "failed to get replyMsg for:" << msgId;
    return {kErrTopicRecordMissing, ""};
  }
  // The request is signed by the author, and asking for a stranger's key would create a key store.
  if (!equalsIgnoreCase(reply->from, sessionOwner(sessionId))) {
    return {kErrBadParameter, "only the author can revoke a reply"};
  }

  BatchPlan plan;
  const TError planned =
      makeBatchPacks(client_, reply->from, otherParticipants(*topic, reply->from), {}, plan);
  if (!planned.isSuccess()) return planned;
  const TError outcome = sendRevocation(
      client_, plan, makeRevokeTopicReplyRequest(reply->from, reply->parentMsgId, msgId));
  if (!outcome.isSuccess()) return outcome;
  const TError stored = withdrawOnRequest(sessionId, msgId, AliveStatus::Revoked);
  return stored.isSuccess() ? outcome : stored;
}

}  // namespace lvrx
