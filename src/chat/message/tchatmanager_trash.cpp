// The trash of single-chat messages. The server changes first, and the rows only when it accepted.
#include <limits>

#include "chat/codec/bodyparties.h"
#include "chat/codec/gatewayrequest.h"
#include "chat/codec/requestbody.h"
#include "chat/codec/requestheader.h"
#include "chat/db/tdbimpl.h"
#include "chat/message/chaterrors.h"
#include "chat/message/messagestore.h"
#include "chat/message/tchatmanager.h"
#include "chat/session/tsessionmanager.h"
#include "common/ids.h"
#include "common/text.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

using MsgIds = std::set<std::string>;

constexpr LvrxCommand kMoveToTrash{LVRX_CMD_DOMAIN_SINGLE, 0x2000};
constexpr LvrxCommand kRestoreFromTrash{LVRX_CMD_DOMAIN_SINGLE, 0x2001};
constexpr LvrxCommand kDeleteFromTrash{LVRX_CMD_DOMAIN_SINGLE, 0x2002};
constexpr LvrxCommand kListTrash{LVRX_CMD_DOMAIN_SINGLE, 0x2004};

constexpr int kTrashPageSize = 20;

// Only 200 is a success here. The other 2xx codes are passed on, so test the result for `kOk`.
TError askTrash(IClient& client, LvrxCommand command, const std::string& own,
                const std::string& receiver, const std::string& body, Json::Value& reply) {
  std::string gateway;
  if (TError found = checkTargetLink(client, own, gateway); !found.isSuccess()) return found;
  QZLVRXHeader header = makePeerRequestHeader(command, own, receiver, /*packetId=*/{}, gateway);
  const TError result = sendAndRead(client, header, body, reply, {.link = LinkChoice::Short});
  if (!result.isSuccess()) return result;

  const int code = toInt(readString(reply, "code"));
  if (code == kServerOk) return {};
  LOG_INFO << "trash command " << command.command << " result:" << code << " " << result.desc;
  return {code, command == kListTrash ? readString(reply, "message") : "server error"};
}

TError changeTrash(IClient& client, LvrxCommand command, const std::string& own,
                   const std::string& receiver, Json::Value body) {
  body["from"] = own;
  Json::Value reply;
  return askTrash(client, command, own, receiver, makeBodyRequest(std::move(body)), reply);
}

// Names those of the messages that are stored. Without any nothing is sent, because a delete that
// names none empties the whole trash.
TError changeTrashed(IClient& client, LvrxCommand command, const std::string& own,
                     const MsgIds& msgIds) {
  Json::Value body;
  for (const std::string& msgId : msgIds) {
    if (const MessagePtr message = LVRXDBImpl::getInstance().findMessage(own, msgId)) {
      body["trashMails"].append(singleChatParties(message->from, message->to))["msgId"] = msgId;
    }
  }
  return body.empty() ? TError() : changeTrash(client, command, own, own, std::move(body));
}

TError postMessageToTrashServer(IClient& client, const std::string& sessionId,
                                const MsgIds& msgIds) {
  const SessionPtr session = TSessionManager::findSession(sessionId);
  if (!session) return {kErrNoSessionToTrash, "not found session"};
  if (session->chatType != ChatType::Single) return {kErrFailed, "session not single chat"};
  Json::Value body;
  body["to"] = session->talkerQuarid;
  body["msgIds"] = toJsonArray(msgIds);
  return changeTrash(client, kMoveToTrash, session->myQuarid, session->talkerQuarid, body);
}

TError restoreMessageFromServer(IClient& client, const std::string& own, const MsgIds& msgIds) {
  return changeTrashed(client, kRestoreFromTrash, own, msgIds);
}

TError deleteTrashMessagesFromServer(IClient& client, const std::string& own,
                                     const MsgIds& msgIds) {
  return changeTrashed(client, kDeleteFromTrash, own, msgIds);
}

TError clearTrashMessagesFromServer(IClient& client, const std::string& own) {
  return changeTrash(client, kDeleteFromTrash, own, own, {});
}

// The entries that were put into the trash before `time`, the latest first.
TError fetchTrashPage(IClient& client, const std::string& own, int64_t time, Json::Value& entries) {
  Json::Value query;
  query["from"] = own;
  query["timestamp"] = time;
  query["signal"] = "before";
  query["pageSize"] = kTrashPageSize;
  Json::Value reply;
  const TError result =
      askTrash(client, kListTrash, own, /*receiver=*/{}, makeQueryRequest(query), reply);
  if (result.code != kOk) return result;
  entries = member(reply, "data");
  if (entries.isArray()) return {};
  LOG_INFO << "TChatManagerImpl::syncTrashFromServer result data is not arrary:" << result;
  return {kErrJson, "json error"};
}

TError moved(bool written) { return written ? TError() : TError(kErrTrashNotSaved, ""); }

TError deleted(bool written) { return written ? TError() : TError(kErrFailed, "failed db"); }

}  // namespace

TError TChatManagerImpl::setMessageToTrashCan(const std::string& sessionId,
                                              const std::string& msgId) {
  if (!findStoredMessage(sessionId, msgId)) return {kErrMessageNotFound, "not found message"};
  const TError result = postMessageToTrashServer(client_, sessionId, {msgId});
  return result.code == kOk ? moved(db_.moveMessageToTrash(sessionId, msgId)) : result;
}

TError TChatManagerImpl::setMessagesToTrashCan(const std::string& sessionId, const MsgIds& msgIds) {
  const TError result = postMessageToTrashServer(client_, sessionId, msgIds);
  if (result.code != kOk) return result;
  return moved(db_.moveMessagesToTrash(sessionOwner(sessionId), msgIds));
}

TError TChatManagerImpl::getMessageIdsInTrashCan(const std::string& quarid,
                                                 std::vector<MessageRef>& messages) {
  db_.getTrashMessageIds(quarid, messages);
  return {};
}

TError TChatManagerImpl::restoreMessage(const std::string& quarid, const std::string& msgId) {
  return restoreMessages(quarid, {msgId});
}

TError TChatManagerImpl::restoreMessages(const std::string& quarid, const MsgIds& msgIds) {
  if (quarid.empty()) return {kErrNoSuchSession, "Invalid sessionId"};
  const TError result = restoreMessageFromServer(client_, quarid, msgIds);
  return result.code == kOk ? moved(db_.restoreMessagesFromTrash(quarid, msgIds)) : result;
}

TError TChatManagerImpl::deleteTrash(const std::string& quarid, const MsgIds& msgIds) {
  const TError result = deleteTrashMessagesFromServer(client_, quarid, msgIds);
  return result.code == kOk ? deleted(db_.deleteTrashMessages(quarid, msgIds)) : result;
}

TError TChatManagerImpl::clearTrash(const std::string& quarid) {
  const TError result = clearTrashMessagesFromServer(client_, quarid);
  return result.code == kOk ? deleted(db_.clearTrash(quarid)) : result;
}

TError TChatManagerImpl::syncTrashFromServer(const std::string& quarid) {
  // The list goes back from its newest change, whose time is the server's: this device's clock
  // may run behind it.
  for (int64_t cursor = std::numeric_limits<int64_t>::max();;) {
    Json::Value entries;
    const TError result = fetchTrashPage(client_, quarid, cursor, entries);
    if (result.code != kOk) return result;

    MsgIds msgIds;
    int64_t last = 0;
    for (const Json::Value& entry : entries) {
      msgIds.insert(readString(entry, "msgId"));
      last = readInt64(entry, "updateTime");
    }
    if (!db_.moveMessagesToTrash(quarid, msgIds)) return moved(false);
    if (last <= 0 || last >= cursor) return {};
    cursor = last;
  }
}

}  // namespace lvrx
