// The events by which people come into a group and leave it.
#include <algorithm>

#include "chat/api/ichatmanager.h"
#include "chat/group/groupnotice.h"
#include "chat/group/grouprows.h"
#include "chat/group/tgroupmanager.h"
#include "chat/session/sessionchanges.h"
#include "chat/session/tsessionmanager.h"
#include "common/clock.h"
#include "common/json.h"
#include "common/jsonobject.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

constexpr char kApplying[] = "applying";

bool affectsOwn(const GroupNotice& notice, const GroupNotifyEvent& event) {
  return std::ranges::find(notice.affected, event.to) != notice.affected.end();
}

// A C-group's event names the applicant at its top level; the others' carried notice in its body.
std::string applicantName(const GroupNotifyEvent& event) {
  return event.hasPayload() ? readString(event.body(), "nickName") : event.name;
}

std::string applicationRemark(const GroupNotifyEvent& event) {
  return readString(event.hasPayload() ? event.body() : *event.json, "remark");
}

void storeFirstApplication(const GroupNotifyEvent& event, const std::string& remark) {
  const MemberPtr applicant = makeMember(event.group(), event.quarid, MemberStatus::Applying);
  setMemberName(*applicant, applicantName(event));
  applicant->ext = styledJson(jsonObject({{kApplyStatus, kApplying}, {kApplyRemark, remark}}));
  db().saveGroupMemberList(event.to, {applicant});
}

void storeFurtherApplication(const GroupRef& group, const Member& applicant,
                             const std::string& remark) {
  const auto setExt = [&](const char* key, const std::string& value) {
    db().updateGroupMemberExt(group.own, group.address, applicant.memberQuarid, key, value);
  };
  setMemberStatus(group, applicant.memberQuarid, MemberStatus::Applying);
  setExt(kApplyStatus, kApplying);
  if (remark.empty()) return;
  const std::string earlier = readString(parseJsonOrNull(applicant.ext), kApplyRemark);
  setExt(kApplyRemark, earlier.empty() ? remark : earlier + "\n\n" + remark);
}

// False when another thread has admitted the member meanwhile.
bool storeNewMember(const GroupNotifyEvent& event, const std::string& name) {
  const GroupRef group = event.group();
  bool admitted = false;
  atomically(group, [&] {
    MemberPtr row = findMember(group, event.quarid);
    admitted = !row || row->status != MemberStatus::Active;
    if (!admitted) return;
    if (!row) row = makeMember(group, event.quarid, MemberStatus::Active);
    row->status = MemberStatus::Active;
    if (event.eventType == LVRX_EVENT_NEW_MEMBER_JOIN_GROUP) row->cardContent = "nothing";
    if (!name.empty()) setMemberName(*row, name);
    db().saveGroupMemberList(group.own, {row});
    // Not plus one: whoever approved the member's application has counted them already.
    db().recountGroupCurrNum(group.own, group.address);
  });
  return admitted;
}

}  // namespace

void TGroupManagerImpl::onRecvJoinGroupApplication(const GroupNotifyEvent& event, bool) {
  if (event.quarid.empty()) return;
  const GroupRef group = event.group();
  const std::string remark = applicationRemark(event);
  atomically(group, [&] {
    const MemberPtr known = findMember(group, event.quarid);
    known ? storeFurtherApplication(group, *known, remark) : storeFirstApplication(event, remark);
  });
  listeners_.notify(&IGroupListener::onRecvJoinApplication, event.sessionId, group.address,
                    event.quarid, group.own);
}

void TGroupManagerImpl::onJoinGroupAccepted(const GroupNotifyEvent& event, bool offline) {
  const std::optional<GroupNotice> notice = createGroupNotice(event, offline);
  if (!notice) return;
  const GroupRef group = event.group();
  if (std::string name; event.quarid != group.own) {
    adoptExtData(readString(event.body(), "memberExtData"), event.quarid, name);
  }
  setMemberStatus(group, group.own, MemberStatus::Active);
  syncGroup(group, notice->message->chatType);
  listeners_.notify(&IGroupListener::onRecvJoinApproval, event.sessionId, group.address, group.own,
                    notice->message);
}

void TGroupManagerImpl::onJoinGroupRejected(const GroupNotifyEvent& event, bool offline) {
  const std::optional<GroupNotice> notice = createGroupNotice(event, offline);
  if (!notice) return;
  announceAlone(*notice);
  setMemberStatus(event.group(), event.quarid, MemberStatus::Audited);
  listeners_.notify(&IGroupListener::onRecvJoinRejection, event.sessionId, event.groupQuarid,
                    event.to);
}

void TGroupManagerImpl::onRecvInvitation(const GroupNotifyEvent& event, bool offline) {
  if (event.groupQuarid.starts_with("c.")) return;
  const std::optional<GroupNotice> notice = createGroupNotice(event, offline);
  if (!notice) return;
  const ChatType chatType = notice->message->chatType;
  if (chatType == ChatType::DGroup) {
    syncGroup(event.group(), chatType);
  } else {
    // Remembers the kind of the group for the answer to the invitation.
    db().addGroupIfAbsent({.groupQuarid = event.from,
                           .creatorQuarid = kUnknownCreator,
                           .createTime = nowMillis(),
                           .myQuarid = event.to,
                           .chatType = chatType});
  }
  listeners_.notify(&IGroupListener::onRecvInvitation, event.sessionId, event.to, std::string(),
                    notice->message);
}

void TGroupManagerImpl::onRecvInvitationReject(const GroupNotifyEvent& event, bool) {
  listeners_.notify(&IGroupListener::onRecvDeclination, event.sessionId, event.groupQuarid,
                    event.quarid);
}

void TGroupManagerImpl::onRecvInvitationAccepted(const GroupNotifyEvent& event, bool offline) {
  admitMember(event, offline);
}

void TGroupManagerImpl::onRecvNewMemberJoinGroup(const GroupNotifyEvent& event, bool offline) {
  if (admitMember(event, offline)) LOG_INFO << " notify new member joined the group";
}

bool TGroupManagerImpl::admitMember(const GroupNotifyEvent& event, bool offline) {
  if (isActiveMember(event.group(), event.quarid)) {
    LOG_INFO << "member already in group";
    return false;
  }
  const std::optional<GroupNotice> notice = createGroupNotice(event, offline);
  if (!notice) return false;
  if (event.eventType == LVRX_EVENT_GROUP_INVITATION_ACCEPTED) {
    const SessionPtr session = TSessionManager::findSession(event.sessionId);
    if (session) setParams(*session, {.lastMsgTime = event.timestamp});
  }
  std::string name;
  adoptExtData(event.memberExtData, event.quarid, name);
  if (!storeNewMember(event, name)) {
    announceAlone(*notice);
    return false;
  }
  // The account joined on another device, or an invitation left only its placeholder here: the
  // name, the members and the admins are the server's to give.
  const GroupRef group = event.group();
  if (event.quarid == group.own || isPlaceholder(findGroup(group))) {
    syncGroup(group, chatTypeOf(group));
  }
  listeners_.notify(&IGroupListener::onNewMemberJoinGroup, event.sessionId, event.groupQuarid,
                    event.quarid, notice->message);
  return true;
}

void TGroupManagerImpl::onMembersAreKickedOutOfTheGroup(const GroupNotifyEvent& event,
                                                        bool offline) {
  const std::optional<GroupNotice> notice = createGroupNotice(event, offline);
  if (!notice) return;
  if (affectsOwn(*notice, event)) {
    if (replayedOwnDeparture(event, offline)) return;
    removeLocalGroup(event.group());
    listeners_.notify(&IGroupListener::onKickedOutOfGroup, event.sessionId, event.to, event.to,
                      notice->message);
  } else {
    deleteMembers(event.group(), notice->affected, /*minimumCount=*/1);
    client_.getChatManager().notifyNewMessage(notice->message);
  }
}

// A device that logs in later replays the account's old leave or removal. When the account has
// come back since, or this device has not yet read whether it is in the group, forgetting the group
// would mark its contact deleted on the server again, and every device would lose it.
bool TGroupManagerImpl::replayedOwnDeparture(const GroupNotifyEvent& event, bool offline) {
  const GroupRef group = event.group();
  const MemberPtr own = findMember(group, group.own);
  if (!(own ? own->timestamp > event.timestamp : offline)) return false;
  // What the departure took from the devices that saw it goes here too, its own notice included,
  // so there is nothing to announce; the left-over announce drops the notes of what went.
  db().removeSessionMessagesUntil(event.sessionId, event.timestamp);
  // Whether the account is in the group is the server's to say after the pull: a group that it
  // has not come back to is forgotten there, as the devices that saw the departure forgot it.
  if (!own) markStale(group);
  return true;
}

void TGroupManagerImpl::onRecvMemberLeavesGroup(const GroupNotifyEvent& event, bool offline) {
  const std::optional<GroupNotice> notice = createGroupNotice(event, offline);
  if (!notice) return;
  const GroupRef group = event.group();
  if (affectsOwn(*notice, event)) {
    if (replayedOwnDeparture(event, offline)) return;
    removeLocalGroup(group);
  } else {
    // The account's own leave, replayed after it came back or before this device read the group,
    // takes what was said before it, as on the devices that saw it.
    if (event.quarid == group.own && replayedOwnDeparture(event, offline)) return;
    const MemberPtr leaver = findMember(group, event.quarid);
    if (!leaver) LOG_INFO << "member already leaves group";
    // Or has come back since.
    if (!leaver || leaver->timestamp > event.timestamp) return announceAlone(*notice);
    // The account left on another device: this one forgets the group as that one did.
    if (event.quarid == group.own) {
      removeLocalGroup(group);
    } else {
      deleteMembers(group, {event.quarid}, /*minimumCount=*/0);
    }
  }
  listeners_.notify(&IGroupListener::onLeaveGroup, event.sessionId, event.quarid, group.own,
                    notice->message);
}

}  // namespace lvrx
