#include <string>
#include <utility>

#include "chat/api/ichatmanager.h"
#include "chat/codec/carriedframe.h"
#include "chat/codec/eventclass.h"
#include "chat/group/groupnotice.h"
#include "chat/group/grouprows.h"
#include "chat/group/tgroupmanager.h"
#include "common/encoding.h"
#include "common/jsonobject.h"
#include "common/text.h"
#include "connect/tlinkmanager.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

// The event's own word picks the account's database, so it must agree with the packet's receiver.
bool isForReceiver(const QZLVRXHeader& header, const GroupNotifyEvent& event) {
  return header.receiver.empty() || event.to.empty() || equalsIgnoreCase(header.receiver, event.to);
}

// The text of the event that an event of type 51 carries, or names as a message on the server.
std::string carriedEvent(IChatManager& chat, const Json::Value& json) {
  if (const std::string frame = readString(json, "message"); !frame.empty()) {
    QZLVRXHeader header;
    std::string payload;
    if (TLinkManager::parsePacket(base64UrlDecode(frame), header, payload)) return payload;
    LOG_ERROR << "lvrx failed to parsePacket";
    return "";
  }
  if (!hasMember(json, "msgId")) return "";
  MessageList fetched;
  const TError result =
      chat.syncMessages(ChatType::Group, readString(json, "to"), readString(json, "from"),
                        {readString(json, "msgId")}, "", fetched);
  return result.isSuccess() && !fetched.empty() ? fetched.front()->content : "";
}

}  // namespace

struct TGroupManagerImpl::EventHandler {
  int eventType;
  const char* name;
  void (TGroupManagerImpl::*run)(const GroupNotifyEvent& event, bool offline);
};

// The events that concern one group, which they name.
const TGroupManagerImpl::EventHandler* TGroupManagerImpl::findEventHandler(int eventType) {
  using Manager = TGroupManagerImpl;
  // clang-format off
  static constexpr EventHandler kHandlers[] = {
      {LVRX_EVENT_APPLY_TO_JOIN_GROUP,
       "onRecvJoinGroupApplication", &Manager::onRecvJoinGroupApplication},
      {LVRX_EVENT_ACCEPT_APPLY_TO_JOIN_GROUP,
       "onJoinGroupAccepted", &Manager::onJoinGroupAccepted},
      {LVRX_EVENT_REJECT_APPLY_TO_JOIN_GROUP,
       "onJoinGroupRejected", &Manager::onJoinGroupRejected},
      {LVRX_EVENT_INVITE_USERS_TO_GROUP,
       "onRecvInvitation", &Manager::onRecvInvitation},
      {LVRX_EVENT_INVITATION_TO_GROUP_REJECT,
       "onRecvInvitationReject", &Manager::onRecvInvitationReject},
      {LVRX_EVENT_NEW_MEMBER_JOIN_GROUP,
       "onRecvNewMemberJoinGroup", &Manager::onRecvNewMemberJoinGroup},
      {LVRX_EVENT_MEMBERS_ARE_KICKED_OUT_OF_THE_GROUP,
       "onMembersAreKickedOutOfTheGroup", &Manager::onMembersAreKickedOutOfTheGroup},
      {LVRX_EVENT_GROUP_IS_DISBANDED,
       "onGroupDisbanded", &Manager::onGroupDisbanded},
      {LVRX_EVENT_GROUP_INVITATION_ACCEPTED,
       "onRecvInvitationAccepted", &Manager::onRecvInvitationAccepted},
      {LVRX_EVENT_MEMBER_LEAVES_GROUP,
       "OnRecvMemberLeavesGroup", &Manager::onRecvMemberLeavesGroup},
      {LVRX_EVENT_GROUP_CARD_UPDATED,
       "onRecvGroupCardUpdated", &Manager::onRecvGroupCardUpdated},
      {LVRX_EVENT_GROUP_MEMBER_IN_BLACKLIST,
       "onMemberBlackListChanged", &Manager::onMemberBlackListChanged},
      {LVRX_EVENT_GROUP_MEMBER_OUT_BLACKLIST,
       "onMemberBlackListChanged", &Manager::onMemberBlackListChanged},
      {LVRX_EVENT_GROUP_MEMBER_SET_ADMIN,
       "onMemberAdminRoleChanged", &Manager::onMemberAdminRoleChanged},
      {LVRX_EVENT_GROUP_MEMBER_SET_NO_ADMIN,
       "onMemberAdminRoleChanged", &Manager::onMemberAdminRoleChanged},
      {LVRX_EVENT_GROUP_MEMBER_GIVEUP_ADMIN,
       "onMemberAdminRoleChanged", &Manager::onMemberAdminRoleChanged},
      {kEventMemberNameUpdated,
       "onRecvMemberNameUpdated", &Manager::onRecvMemberNameUpdated},
      {kEventGroupConfigUpdated,
       "onRecvGroupConfigUpdated", &Manager::onRecvGroupConfigUpdated},
  };
  // clang-format on
  const auto* found = std::ranges::find(kHandlers, eventType, &EventHandler::eventType);
  return found == std::end(kHandlers) ? nullptr : found;
}

void TGroupManagerImpl::addGroupListener(std::shared_ptr<IGroupListener> listener) {
  listeners_.add(std::move(listener));
}

void TGroupManagerImpl::removeGroupListener(const std::shared_ptr<IGroupListener>& listener) {
  listeners_.remove(listener);
}

TError TGroupManagerImpl::onSyncEvent(const QZLVRXHeader& header, const Json::Value& event,
                                      bool offline) {
  try {
    return handleSyncEvent(header, event, offline);
  } catch (const std::exception& exception) {
    LOG_ERROR << " exception: " << exception.what();
    return {kErrFailed, "exception: "};
  }
}

TError TGroupManagerImpl::handleSyncEvent(const QZLVRXHeader& header, const Json::Value& json,
                                          bool offline) {
  GroupNotifyEvent event(json);
  if (!toGroupNotifyEvent(event, offline).isSuccess()) {
    if (offline && event.group().isComplete()) markStale(event.group());
    LOG_ERROR << " toGroupNotifyEvent failed";
    return {kErrFailed, "failed to be parsed into toGroupNotifyEvent"};
  }
  if (event.eventType == LVRX_EVENT_GROUP_D_DOMAIN_EVENTS) {
    return {onRecvSecondReply(event) ? kEventWasReply : kOk, ""};
  }

  const EventHandler* handler = findEventHandler(event.eventType);
  if (!isForReceiver(header, event) || (handler && event.sessionId.empty())) {
    LOG_WARNING << "dropped a group event without a group of its receiver " << event;
  } else if (handler) {
    LOG_INFO << " " << handler->name << " " << event;
    (this->*handler->run)(event, offline);
  } else if (event.eventType == LVRX_EVENT_GROUP_IS_CREATED) {
    onGroupCreated(event);
  } else if (event.eventType == LVRX_EVENT_GROUP_CROSS_DOMAIN_EVENTS) {
    onGroupCrossDomainEvents(header, json, offline);
  } else {
    forwardToChatManager(header, event, offline);
  }
  return {};
}

void TGroupManagerImpl::onGroupCrossDomainEvents(const QZLVRXHeader& header,
                                                 const Json::Value& json, bool offline) {
  Json::Value inner;
  if (!parseJson(carriedEvent(client_.getChatManager(), json), inner).isSuccess()) return;
  if (readInt(inner, "eventType") == LVRX_EVENT_GROUP_CROSS_DOMAIN_EVENTS) {
    LOG_ERROR << "dropped a cross-domain event inside a cross-domain event";
    return;
  }
  handleSyncEvent(header, inner, offline);
}

bool TGroupManagerImpl::onRecvSecondReply(const GroupNotifyEvent& event) {
  return client_.handleResponse(event.packetId + kSecondReplySuffix, event.payload);
}

void TGroupManagerImpl::forwardToChatManager(const QZLVRXHeader& header, GroupNotifyEvent& event,
                                             bool offline) {
  if (!event.body().isObject()) return;
  // Without its group it would pass for a single chat's message, whose frame the gateway vouches
  // for.
  const bool isMessage =
      event.eventType == LVRX_EVENT_SEND_MSG || event.eventType == LVRX_EVENT_MSG_REPLY;
  if (isMessage && event.groupQuarid.empty()) return;
  // The event ends here, and a message's body and frame can be tens of megabytes.
  Json::Value body = std::move(event.parsedPayload["body"]);
  std::string().swap(event.payload);
  setJsonMembers(body, {{"eventType", event.eventType}, {"to", event.to}, {"from", event.from}});
  // The number of the event that carried it says what a late clear of its session covers.
  if (event.eventSeqId > 0) body["eventSeqId"] = Json::Int64{event.eventSeqId};
  // Its message is read once, by the chat manager.
  const FrameTextRelease release(body);
  client_.getChatManager().messageRecv(header, body, offline);
}

std::optional<GroupNotice> TGroupManagerImpl::createGroupNotice(const GroupNotifyEvent& event,
                                                                bool offline) {
  if (!event.packetId.empty() && db().getMessage(event.sessionId, event.packetId)) {
    LOG_INFO << "already processed";
    return std::nullopt;
  }
  const GroupPtr stored = findGroup(event.group());
  GroupNotice notice =
      composeGroupNotice(event, offline, stored ? std::optional(stored->groupName) : std::nullopt);
  if (notice.shown) client_.getChatManager().addLocalMessage(notice.message);
  return notice;
}

void TGroupManagerImpl::announceAlone(const GroupNotice& notice) {
  if (notice.shown) client_.getChatManager().notifyNewMessage(notice.message);
}

}  // namespace lvrx
