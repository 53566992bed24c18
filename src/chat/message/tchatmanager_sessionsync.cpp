// Asking the server for an account's sessions, their unread counts and the names of D-groups.
#include <algorithm>
#include <limits>

#include "business/upload/tfilenetmanager.h"
#include "chat/api/itopicmanager.h"
#include "chat/codec/extdata.h"
#include "chat/codec/groupkind.h"
#include "chat/codec/requestbody.h"
#include "chat/codec/requestheader.h"
#include "chat/codec/sessionbodies.h"
#include "chat/db/tdbimpl.h"
#include "chat/db/unreadrule.h"
#include "chat/message/chaterrors.h"
#include "chat/message/chatrequests.h"
#include "chat/message/tchatmanager.h"
#include "chat/model/clientconfig.h"
#include "chat/model/statusbits.h"
#include "chat/session/sessionchanges.h"
#include "chat/session/tsessionmanager.h"
#include "common/clock.h"
#include "common/encoding.h"
#include "common/ids.h"
#include "common/json.h"
#include "common/scopeexit.h"
#include "common/text.h"
#include "connect/frame.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

constexpr int kTopicPageSize = 20;
constexpr RequestOptions kOverShortLink{.link = LinkChoice::Short};
// The list is read from the reply's tree: an item's last message can be tens of megabytes.
constexpr RequestOptions kListOverShortLink{.link = LinkChoice::Short, .dataAsText = false};
// A stored last message needs no more of its carried frame than the header, which this much of the
// frame's text holds, so the list is read with longer texts cut there first.
constexpr size_t kFrameHeaderChars =
    base64CharsFor(FramePrefix::kSize + std::numeric_limits<uint16_t>::max());

// The header's extra data for a request to the group service, which is no group itself.
constexpr char kAboutDGroups[] = R"({"type":"A000"})";
constexpr char kAboutNGroups[] = R"({"type":"B000"})";

// An empty `gateway` becomes the account's own.
TError resolveGateway(IClient& client, const std::string& quarid, std::string& gateway) {
  return gateway.empty() ? checkTargetLink(client, quarid, gateway) : TError();
}

std::pair<QZLVRXHeader, std::string> makeSessionListRequest(ChatType chatType,
                                                            const std::string& quarid,
                                                            ArchiveStatus filter,
                                                            const std::string& gateway) {
  if (chatType == ChatType::NGroup) {
    QZLVRXHeader header = makePeerRequestHeader(CMD_DGROUP_OPERATION, quarid,
                                                groupServiceAddress(quarid), {}, gateway);
    header.extraData = kAboutNGroups;
    return {header, makeSyncRoamingSessionsNGroupRequest(quarid, filter, kMaxSessionPageSize)};
  }
  const LvrxCommand command =
      chatType == ChatType::Single ? CMD_S_SYNC_ROAMING_SESSION : CMD_G_SYNC_ROAMING_SESSIONS;
  return {makeRequestHeader(command, quarid, {}, gateway),
          makeSyncRoamingSessionsRequest(quarid, filter, kMaxSessionPageSize)};
}

// Whether `value` holds a text that may have been cut at kFrameHeaderChars, other than `except`.
bool holdsLongText(const Json::Value& value, std::initializer_list<const Json::Value*> except) {
  if (std::find(except.begin(), except.end(), &value) != except.end()) return false;
  if (value.isString()) {
    const char* begin = nullptr;
    const char* end = nullptr;
    return value.getString(&begin, &end) && static_cast<size_t>(end - begin) >= kFrameHeaderChars;
  }
  if (!value.isArray() && !value.isObject()) return false;
  for (const Json::Value& element : value) {
    if (holdsLongText(element, except)) return true;
  }
  return false;
}

// Whether the list read with its long texts cut is the list: every text that may have been cut is
// the carried frame of a last message that is stored. Anything else is read whole.
bool cutOnlyStoredFrames(const std::string& quarid, const Json::Value& reply) {
  const Json::Value& items = member(reply, "data");
  if (holdsLongText(reply, {&items})) return false;
  for (const Json::Value& item : readArray(reply, "data")) {
    const Json::Value& last = member(item, "lastMsg");
    const Json::Value* carried[] = {&member(last, "message"), &member(last, "msg")};
    if (holdsLongText(item, {carried[0], carried[1]})) return false;
    if (!holdsLongText(*carried[0], {}) && !holdsLongText(*carried[1], {})) continue;
    std::string peer = readString(item, "to");
    if (peer.empty()) peer = readString(item, "appQuarid");
    const std::string sessionId = makeSessionId(quarid, peer);
    const MessagePtr row =
        LVRXDBImpl::getInstance().getMessageWithoutContent(sessionId, readString(last, "msgId"));
    if (!row || !equalsIgnoreCase(row->sessionId, sessionId)) return false;
  }
  return true;
}

void applyDGroupCard(IClient& client, const std::string& quarid, const Json::Value& item) {
  const std::string group = readString(item, "groupChat");
  SessionParams params{.title = readString(item, "groupChatName")};
  std::string avatarHost;
  parseNameAndAvatarHost(readString(item, "extData"), params.title, avatarHost);
  if (adoptAvatarHost(client, group, avatarHost)) {
    params.avatar = TFileNetManager::getInstance().resolveImageUrl(
        quarid, group, {}, /*computeNow=*/false, /*postIfMissing=*/true);
  }
  if (const SessionPtr session = TSessionManager::findSession(makeSessionId(quarid, group))) {
    setParams(*session, params);
  }
}

// Sets the session's count from the server's, reconciled by `unread::reconcile` against what
// counted here when the request left. The read marks stay: a count names no message. False for a
// session that is not stored.
bool applyUnreadCount(const std::string& quarid, const Json::Value& item,
                      const unread::Mark& mark) {
  const std::string group = readString(item, "groupQuarid");
  const std::string sessionId =
      makeSessionId(quarid, group.empty() ? readString(item, "from") : group);
  const SessionPtr session = TSessionManager::findSession(sessionId);
  if (!session) return false;
  const int64_t server = readInt(item, "unread");
  if (server < 0) {
    LOG_ERROR_URGENT << "session:" << sessionId << " 's unread count less than zero. " << server;
    return true;
  }
  LVRXDBImpl& db = LVRXDBImpl::getInstance();
  // What counts here is read and the server's part written in one step, so that no arrival comes
  // between them.
  const bool stored = db.inTransaction(quarid, [&] {
    unread::ServerCount count{.server = server,
                              .withdrawn = db.countWithdrawnUnread(sessionId),
                              .storedRead = db.countStoredRead(sessionId),
                              .blacklisted = hasStatus(session->status, kStatusBlacklisted)};
    for (const std::string& msgId : db.countingMsgIds(sessionId)) {
      ++(mark.contains(msgId) ? count.held : count.arrived);
    }
    const int64_t reconciled = unread::reconcile(count);
    LOG_INFO << "session:" << sessionId << " unread count " << reconciled << " of the server's "
             << server << ", held " << count.held << ", arrived " << count.arrived << ", withdrawn "
             << count.withdrawn << ", stored read " << count.storedRead;
    MessageTables::UnreadParts parts = db.unreadParts(sessionId);
    parts.unread = reconciled - count.held - count.arrived;
    return db.setUnreadParts(sessionId, parts);
  });
  if (!stored) LOG_ERROR << "session:" << sessionId << " unread count not stored";
  db.countHistoryInCount(sessionId);
  return true;
}

}  // namespace

SessionList TChatManagerImpl::getSessionListAndSync(const std::vector<std::string>& quarids,
                                                    ArchiveStatus filter) {
  SessionList sessions = getSessionList(quarids, filter);
  if (!sessionListSyncRunning_.exchange(true)) {
    ScopeExit notPosted([this] { sessionListSyncRunning_ = false; });
    client_.postMessageTask(trace_task([this, quarids, filter] {
      const ScopeExit ended([this] { sessionListSyncRunning_ = false; });
      for (const std::string& quarid : quarids) syncSessionLists(quarid, filter);
    }));
    notPosted.dismiss();
  }
  return sessions;
}

void TChatManagerImpl::syncSessionLists(const std::string& quarid, ArchiveStatus filter) {
  getSessionListFromServer(ChatType::NGroup, quarid, filter, {});
  const TError single = getSessionListFromServer(ChatType::Single, quarid, filter, {});
  getSessionListFromServer(ChatType::Group, quarid, filter, {});

  MessageList topics;
  client_.getTopicManager().getTopicMessageListFromServer(
      {.myQuarid = quarid,
       .pageSize = kTopicPageSize,
       .archiveStatus = filter == ArchiveStatus::Active ? filter : ArchiveStatus::Archived},
      topics);

  if (isForbidden(single.code) && contains(single.desc, quarid)) {
    listeners_.post (&IChatListener::onAccountForbidden)(quarid);
  }
  notifySessionList(quarid);
}

TError TChatManagerImpl::getSessionListFromServer(ChatType chatType, const std::string& quarid,
                                                  ArchiveStatus filter,
                                                  const std::string& gateway) {
  LOG_INFO << "--------------begin sync session list with chatType: " << toNumber(chatType);
  std::string target = chatType == ChatType::Single ? "" : gateway;
  if (TError found = resolveGateway(client_, quarid, target); !found.isSuccess()) {
    LOG_ERROR << "sync session list error: " << found;
    return found;
  }
  auto [header, body] = makeSessionListRequest(chatType, quarid, filter, target);
  const ListAsked asked{statusChanges_.mark(), GroupTenure::instance().mark()};
  Json::Value reply;
  TError result;
  if (chatType == ChatType::NGroup) {  // Its items carry their payloads rather than frames.
    result = sendAndRead(client_, header, body, reply, kListOverShortLink);
  } else {
    std::string whole;
    result =
        sendAndReadCut(client_, header, body, kFrameHeaderChars, reply, whole, kListOverShortLink);
    if (result.isSuccess() && !whole.empty() && !cutOnlyStoredFrames(quarid, reply)) {
      result = parseJson(whole, reply);
    }
  }
  if (!result.isSuccess()) {
    LOG_INFO << "--------------end sync session list with chatType: " << toNumber(chatType)
             << " error:" << result;
    return result;
  }
  Json::Value items;
  if (member(reply, "data").isArray()) items.swap(reply["data"]);
  mergeServerSessions(chatType, quarid, std::move(items), asked);
  LOG_INFO << "--------------end sync session list with chatType: " << toNumber(chatType);
  return {};
}

void TChatManagerImpl::updateDGroupTitile(const std::string& quarid,
                                          const std::vector<std::string>& groups) {
  std::map<std::string, std::vector<std::string>> groupsByDomain;
  for (const std::string& group : groups) groupsByDomain[addressDomain(group)].push_back(group);

  for (const auto& [domain, addresses] : groupsByDomain) {
    Json::Value body;
    body["quarid"] = quarid;
    body["groupChatList"] = toJsonArray(addresses);
    const GatewayRequest request{
        .command = CMD_DGROUP_OPERATION,
        .sender = quarid,
        .receiver = groupServiceAddress(addresses.front()),
        .via = addresses.front(),
        .extraData = kAboutDGroups,
        .body = makeTypedRequest("A00D", std::move(body)),
        .options = {client_.getClientConfig().getRequestTimeout(), LinkChoice::Short}};
    Json::Value reply;
    if (!askGateway(client_, request, reply).isSuccess()) continue;
    for (const Json::Value& item : readArray(reply, "data")) applyDGroupCard(client_, quarid, item);
  }
}

TError TChatManagerImpl::syncUnreadCount(const std::string& quarid, bool& changed,
                                         const std::string& gateway) {
  std::string target = gateway;
  if (TError found = resolveGateway(client_, quarid, target); !found.isSuccess()) return found;

  Header header = makeRequestHeader(CMD_SYNC_SESSION_UNREAD, quarid, {}, target);
  Json::Value query;
  query["from"] = quarid;
  Json::Value reply;
  const unread::Mark mark = LVRXDBImpl::getInstance().countingMsgIdsOfAccount(quarid);
  const TError result =
      sendAndRead(client_, header, makeQueryRequest(query), reply, kOverShortLink);
  if (reply.isArray()) return {kErrJson, ""};
  if (!result.isSuccess()) return result;

  for (const Json::Value& item : readArray(reply, "data")) {
    changed |= applyUnreadCount(quarid, item, mark);
  }
  return {};
}

}  // namespace lvrx
