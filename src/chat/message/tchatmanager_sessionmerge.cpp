// Merging the server's session list into the stored sessions.
#include <utility>

#include "business/upload/tfilenetmanager.h"
#include "chat/api/igroupmanager.h"
#include "chat/db/tdbimpl.h"
#include "chat/message/messagestore.h"
#include "chat/message/tchatmanager.h"
#include "chat/session/serversession.h"
#include "chat/session/sessionchanges.h"
#include "chat/session/tsessionmanager.h"
#include "common/clock.h"
#include "common/ids.h"
#include "common/json.h"
#include "common/text.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

// Only full batches are announced; the caller announces the whole list at the end.
constexpr size_t kSessionBatchSize = 31;

// The list of single chats holds the D-groups too.
bool belongsToList(ChatType list, ChatType message) {
  return message == list || (list == ChatType::Single && message == ChatType::DGroup);
}

}  // namespace

void TChatManagerImpl::mergeServerSessions(ChatType chatType, const std::string& quarid,
                                           Json::Value items, ListAsked asked) {
  bool newContactUnread = false;
  std::vector<std::string> untitledDGroups;
  SessionList batch;
  for (Json::Value& item : items) {
    const SessionPtr session = mergeServerSession(chatType, quarid, item, asked, newContactUnread);
    if (!session) continue;
    if (session->chatType == ChatType::DGroup && session->title.empty()) {
      untitledDGroups.push_back(session->talkerQuarid);
    }
    batch.push_back(session);
    if (batch.size() == kSessionBatchSize) {
      listeners_.post (&IChatListener::onSyncBatchSession)(std::exchange(batch, {}));
    }
  }

  if (newContactUnread) listeners_.post (&IChatListener::onNewContactUnread)(quarid);
  if (untitledDGroups.empty()) return;
  client_.postMessageTask(trace_task([this, quarid, untitledDGroups] {
    updateDGroupTitile(quarid, untitledDGroups);
    notifySessionList(quarid);
  }));
}

SessionPtr TChatManagerImpl::mergeServerSession(ChatType chatType, const std::string& quarid,
                                                Json::Value& item, ListAsked asked,
                                                bool& newContactUnread) {
  std::string peer = readString(item, "to");
  if (peer.empty()) peer = readString(item, "appQuarid");
  if (!contains(peer, "@")) return nullptr;
  // The D-group's messages stay in the account's single chats after it has left the group.
  if (chatType == ChatType::Single && peer.starts_with("d.") &&
      !isInDGroup(makeSessionId(quarid, peer))) {
    return nullptr;
  }

  const std::string sessionId = makeSessionId(quarid, peer);
  const GroupTenure& tenure = GroupTenure::instance();
  if (!tenure.heldSince(sessionId, asked.tenure)) return nullptr;
  const SessionPtr session =
      TSessionManager::getSession(client_, sessionId, chatType, /*status=*/0, /*create=*/true);
  MessagePtr last;
  const bool parsed = session && parseServerSession(client_, *session, item, last).isSuccess();
  item = Json::Value();
  if (!parsed || !last || !belongsToList(chatType, last->chatType)) return nullptr;
  storeLastMessage(chatType, last);

  const bool lacksAvatar = fillTitleAndAvatar(*session, last);
  newContactUnread |= !session->lastMsgId.empty() && session->lastMsgId != last->msgId &&
                      session->status == 0 && session->chatType == ChatType::Single;
  int32_t status = session->status | (last->suspicious != 0 ? kStatusSuspicious : 0);
  statusChanges_.writeListed(sessionId, asked.status, status, [&](int32_t kept) {
    status = kept;
    setParams(*session, {.lastMsgId = last->msgId,
                         .lastMsgTime = last->timestamp,
                         .status = status,
                         .lastSyncTime = nowMillis()});
  });
  if (!tenure.heldSince(sessionId, asked.tenure)) {  // The group was left while this was written.
    takeBackSession(sessionId);
    return nullptr;
  }
  if (lacksAvatar) fetchAvatarLater(session->sessionId);
  LOG_INFO << "[session]:" << session->sessionId << "getSessionListFromServer return info:"
           << "status:" << status;
  return session;
}

bool TChatManagerImpl::isInDGroup(const std::string& sessionId) {
  IGroupManager& groups = client_.getGroupManager();
  if (GroupPtr stored; groups.getGroupInfoFromLocal(sessionId, stored).isSuccess()) return true;
  GroupTenure& tenure = GroupTenure::instance();
  if (tenure.left(sessionId)) return false;
  // Asked before without an answer: the group is kept, as another failed request would keep it.
  if (tenure.unanswered(sessionId)) return true;
  MemberList members;
  int64_t memberTime = 0;
  const TError listed =
      groups.getGroupMembersFromServer(sessionId, ChatType::DGroup, members, memberTime);
  if (listed.code == kReplyNotAMember || listed.code == kReplyNoSuchGroup) {
    LOG_INFO << "[session]:" << sessionId << " left out: not in the group";
    tenure.forget(sessionId);
    return false;
  }
  // Anything else keeps the session: a failed request says nothing about the membership.
  if (!listed.isSuccess()) {
    tenure.noAnswer(sessionId);
    return true;
  }
  TGroupInfo info;
  groups.getGroupInfoFromServer({.sessionId = sessionId, .chatType = ChatType::DGroup}, info, {});
  return true;
}

void TChatManagerImpl::storeLastMessage(ChatType chatType, const MessagePtr& message) {
  message->status = SendStatus::Sent;
  scaleSeqId(*message);
  if (chatType == ChatType::Single && message->aliveStatus == AliveStatus::Live &&
      isForReceiverOnly(*message)) {
    message->aliveStatus = AliveStatus::Deleted;
  }
  // The row's state alone: its content can be tens of megabytes.
  const auto storedState = [&]() -> MessagePtr {
    MessagePtr row =
        LVRXDBImpl::getInstance().getMessageWithoutContent(message->sessionId, message->msgId);
    return row && equalsIgnoreCase(row->sessionId, message->sessionId) ? row : nullptr;
  };
  const MessagePtr before = storedState();
  // Each sync brings the last message again. A row that has its number, its send status and its
  // state already would be written as it is, so it is left alone.
  if (before && before->seqId == message->seqId && before->status == SendStatus::Sent &&
      before->aliveStatus == message->aliveStatus) {
    updateContactLater(message);
    return;
  }
  MessageList fresh;
  const bool stored = storeFetched({message}, &fresh);
  if (!stored) LOG_ERROR << "addMessage failed for messageId " << message->msgId;
  announceFetched(fresh);
  // Its revoke is news once. In the trash the row keeps the trash's state, and the record says
  // revoked only while the revoke has yet to reach the row there.
  const auto isRevoked = [](const MessagePtr& row) {
    return row && row->aliveStatus == AliveStatus::Revoked;
  };
  const bool revokedInTrash = before && before->aliveStatus == AliveStatus::Trashed &&
                              message->aliveStatus == AliveStatus::Revoked;
  if (stored && !isRevoked(before) && (revokedInTrash || isRevoked(storedState()))) {
    listeners_.post (&IChatListener::onMsgRevoked)(message->sessionId, message->msgId);
  }
  updateContactLater(message);
}

void TChatManagerImpl::fetchAvatarLater(const std::string& sessionId) {
  contactQueue_.addTask(trace_task([this, sessionId] {
    const std::string avatar = TFileNetManager::getInstance().resolveImageUrl(
        sessionOwner(sessionId), sessionPeer(sessionId), {}, /*computeNow=*/true,
        /*postIfMissing=*/true);
    if (const SessionPtr session = TSessionManager::findSession(sessionId)) {
      setParams(*session, {.avatar = avatar});
      listeners_.postAside (&IChatListener::onSyncSession)(session);
    }
  }));
}

}  // namespace lvrx
