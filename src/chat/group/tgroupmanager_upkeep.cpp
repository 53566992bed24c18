#include "business/upload/tfilenetmanager.h"
#include "chat/api/ichatmanager.h"
#include "chat/api/icontactmanager.h"
#include "chat/codec/extdata.h"
#include "chat/group/grouprows.h"
#include "chat/group/tgroupmanager.h"
#include "chat/model/tcontact.h"
#include "chat/model/vcard.h"
#include "chat/session/sessionchanges.h"
#include "chat/session/tsessionmanager.h"
#include "common/clock.h"
#include "common/ids.h"
#include "tlog/log.h"

namespace lvrx {

bool TGroupManagerImpl::stillMine(const GroupRef& group, GroupTenure::Mark since) {
  return GroupTenure::instance().heldSince(group.sessionId(), since);
}

TGroupInfo TGroupManagerImpl::syncGroup(const GroupRef& group, ChatType chatType,
                                        GroupRefresh status, bool stick, GroupTenure::Mark since) {
  if (since == 0) since = GroupTenure::instance().mark();
  TGroupInfo info;
  info.error = getGroupInfoFromServer({group.sessionId(), chatType, status, stick}, info, {});
  if (!info.error.isSuccess()) {
    LOG_ERROR << " failed to getGroupInfoFromServer for syncGroup";
    return info;
  }
  if (!stillMine(group, since)) return info;
  updateGroupSession(group, chatType, nowMillis(), info.group->groupName);
  if (!stillMine(group, since)) {
    dropGroup(group);
    return info;
  }
  takeServerSettings(group, since);
  addGroupPollingDomain(group, since);
  return info;
}

void TGroupManagerImpl::refreshGroupsAfterPull(const std::string& own) {
  std::vector<GroupRef> stale;
  {
    const std::lock_guard lock(staleMutex_);
    for (auto it = staleGroups_.begin(); it != staleGroups_.end();) {
      if (accountAddress(it->first) != accountAddress(own)) {
        ++it;
        continue;
      }
      stale.push_back({it->first, it->second});
      it = staleGroups_.erase(it);
    }
  }
  // A group that the pull removed is no longer among them. One that was never stored here, such
  // as one that another device of the account made, is fetched: the server knows whether the
  // account is in it.
  for (const GroupRef& group : stale) {
    const bool known = findGroup(group) != nullptr;
    const ChatType chatType = chatTypeOf(group);
    // A refresh would make the group's contact before it learns that the account is not in it.
    // What the pull stored of such a group, as on a device that logs in for the first time, goes
    // as it went on the devices that saw the account leave.
    if (!known && !mayBeMember(group, chatType)) {
      forgetLeftGroup(group);
      continue;
    }
    const GroupTenure::Mark since = GroupTenure::instance().mark();
    TGroupInfo info;
    const GroupInfoQuery query{group.sessionId(), chatType, GroupRefresh::Everything, true};
    if (!getGroupInfoFromServer(query, info, {}).isSuccess()) {
      LOG_ERROR << "failed to refresh the group " << group.address << " after the pull";
      continue;
    }
    takeServerSettings(group, since);
    if (!known) addGroupPollingDomain(group, since);
  }
}

bool TGroupManagerImpl::mayBeMember(const GroupRef& group, ChatType chatType) {
  MemberList members;
  int64_t memberTimestamp = 0;
  const TError listed =
      getGroupMembersFromServer(group.sessionId(), chatType, members, memberTimestamp);
  return listed.code != kReplyNotAMember && listed.code != kReplyNoSuchGroup;
}

ChatType TGroupManagerImpl::chatTypeOf(const GroupRef& group) {
  return groupChatType(client_, group.address, group.sessionId());
}

void TGroupManagerImpl::updateGroupSession(const GroupRef& group, ChatType chatType, int64_t time,
                                           const std::string& title) {
  const SessionPtr session = TSessionManager::getSession(client_, group.sessionId(), chatType,
                                                         kStatusConfirmed, /*create=*/true);
  if (!session) return;
  setParams(*session, {.title = title, .lastMsgTime = time, .avatar = imageUrl(group)});
}

// A session made here anew, as after a join on this device or another or a pull that found the
// group changed, has none of the settings that the server keeps for it. The mute is read for the
// session alone: the mute list gives only what changed since this device last asked. The archive
// comes with the session list of its kind.
void TGroupManagerImpl::takeServerSettings(const GroupRef& group, GroupTenure::Mark since) {
  client_.postMessageTask([this, group, since] {
    if (!stillMine(group, since)) return;
    const SessionPtr session = TSessionManager::findSession(group.sessionId());
    if (!session) return;
    const ChatType chatType = session->chatType;
    IChatManager& chat = client_.getChatManager();
    bool muted = false;
    if (!chat.getSessionDisturbStatusFromServer(group.sessionId(), muted).isSuccess()) {
      LOG_ERROR << "failed to read the mute of " << group.address;
    } else if (chatType != ChatType::Group && chatType != ChatType::CGroup &&
               stillMine(group, since) && takeContactMadeHere(group)) {
      keepMuteInContact(group, muted);
    }
    std::string gateway;
    ChatType listed = ChatType::Single;  // A D-group's session is listed with the single chats.
    if (chatType != ChatType::DGroup) {
      listed = chatType == ChatType::NGroup ? ChatType::NGroup : ChatType::Group;
      checkTargetLink(client_, group.address, gateway);
    }
    if (!chat.getSessionListFromServer(listed, group.own, ArchiveStatus::Any, gateway)
             .isSuccess()) {
      LOG_ERROR << "failed to read the archive of " << group.address;
    }
  });
}

// The mute of a group other than a C-group is kept in its contact's relation too, and a relation
// made anew on a rejoin has none: every device's next sync would read the session unmuted. Only
// the device whose create made the relation writes the mute into it; the others read it from
// there, so that a late write cannot undo a change that another device made since. What this
// device stores need not be what the relation holds, so a mute is always sent.
void TGroupManagerImpl::keepMuteInContact(const GroupRef& group, bool muted) {
  const ContactPtr contact = findGroupContact(group);
  if (!contact || (!muted && !hasStatus(contact->status, kStatusNoDisturb))) return;
  contact->status = withStatus(contact->status, kStatusNoDisturb, muted);
  client_.getContactManager().updateContactKeepCard(contact);
}

bool TGroupManagerImpl::takeContactMadeHere(const GroupRef& group) {
  const std::lock_guard lock(staleMutex_);
  return contactsMadeHere_.erase(group.sessionId()) > 0;
}

ContactPtr TGroupManagerImpl::groupToContact(const TGroup& group) {
  return std::make_shared<TContact>(TContact{.type = ContactType::Group,
                                             .quarid = group.groupQuarid,
                                             .myQuarid = group.myQuarid,
                                             .status = kStatusConfirmed,
                                             .name = group.groupName,
                                             .namePinyin = group.groupNamePinyin,
                                             .avatar = group.avatar});
}

ContactPtr TGroupManagerImpl::findGroupContact(const GroupRef& group) {
  ContactPtr contact;
  db().getContact(group.own, group.address, contact, /*includeGroups=*/true,
                  /*includeDeleted=*/false);
  return contact;
}

void TGroupManagerImpl::syncGroupContact(const TGroup& group) {
  // The server has just said that the group is the account's: a clean-up of an earlier leave
  // that is still running leaves the contact alone.
  GroupTenure::instance().hold(GroupRef{group.myQuarid, group.groupQuarid}.sessionId());
  const ContactPtr contact = findGroupContact({group.myQuarid, group.groupQuarid});
  if (!contact) {
    bool madeAnew = false;
    client_.getContactManager().createContact(groupToContact(group), /*addNotice=*/true, madeAnew);
    // A C-group keeps its mute in the session alone.
    const bool keepsMute = group.chatType != ChatType::Group && group.chatType != ChatType::CGroup;
    if (madeAnew && keepsMute) {
      const std::lock_guard lock(staleMutex_);
      contactsMadeHere_.insert(GroupRef{group.myQuarid, group.groupQuarid}.sessionId());
    }
    return;
  }
  if (contact->name == group.groupName) return;
  contact->name = group.groupName;
  contact->namePinyin = group.groupNamePinyin;
  if (VCard card; parseVCard(contact->cardContent, card)) {
    card.name.m_value = group.groupName;
    contact->cardContent = vcardToString(card);
  }
  client_.getContactManager().updateContactKeepCard(contact);
}

void TGroupManagerImpl::addGroupPollingDomain(const GroupRef& group, GroupTenure::Mark since) {
  client_.postMessageTask([this, group, since] {
    if (!stillMine(group, since)) return;
    std::string gateway;
    if (!checkTargetLink(client_, group.address, gateway).isSuccess()) return;
    if (gateway == client_.getGatewayAddress(group.own, /*localOnly=*/true)) return;
    client_.addPollingDomains(group.own, {{gateway, {group.sessionId()}}});
  });
}

void TGroupManagerImpl::removeGroupPollingDomain(const GroupRef& group) {
  client_.postMessageTask([this, group] {
    const std::string gateway = client_.getGatewayAddress(group.address, /*localOnly=*/false);
    if (gateway.empty()) {
      LOG_ERROR << "failed to get domain of group quarid:" << group.address;
    } else if (gateway != client_.getGatewayAddress(group.own, /*localOnly=*/false)) {
      client_.removePollingDomains(group.own, {{gateway, {group.sessionId()}}});
    }
  });
}

void TGroupManagerImpl::removeLocalGroup(const GroupRef& group) {
  GroupTenure::instance().forget(group.sessionId());
  {
    const std::lock_guard lock(staleMutex_);
    staleGroups_.erase({group.own, group.address});
    contactsMadeHere_.erase(group.sessionId());
  }
  dropGroup(group);
}

void TGroupManagerImpl::markStale(const GroupRef& group) {
  const std::lock_guard lock(staleMutex_);
  staleGroups_.emplace(group.own, group.address);
}

void TGroupManagerImpl::forgetLeftGroup(const GroupRef& group) {
  const std::string sessionId = group.sessionId();
  GroupTenure::instance().forget(sessionId);
  client_.getChatManager().takeBackSession(sessionId);
}

// A rejoin that lands while this runs writes the group anew; what it wrote is not taken away.
void TGroupManagerImpl::dropGroup(const GroupRef& group) {
  const std::string sessionId = group.sessionId();
  GroupTenure& tenure = GroupTenure::instance();
  const GroupTenure::Mark since = tenure.mark();
  const auto rejoined = [&] { return tenure.heldAfter(sessionId, since); };
  client_.getChatManager().takeBackSession(sessionId);
  if (rejoined()) return;
  deleteGroupInfo(group);
  deleteAllGroupMembers(group);
  removeGroupPollingDomain(group);
  if (rejoined()) return;
  if (const ContactPtr contact = findGroupContact(group)) {
    contact->status = kStatusDeleted;
    if (!rejoined()) client_.getContactManager().updateContactKeepCard(contact);
  }
}

std::string TGroupManagerImpl::imageUrl(const GroupRef& group, const std::string& member) {
  const bool ofGroup = member.empty();
  return TFileNetManager::getInstance().resolveImageUrl(
      group.own, ofGroup ? group.address : member, ofGroup ? "" : group.address,
      /*computeNow=*/false, /*postIfMissing=*/true);
}

bool TGroupManagerImpl::adoptExtData(const std::string& extData, const std::string& address,
                                     std::string& name) {
  std::string avatarHost;
  parseNameAndAvatarHost(extData, name, avatarHost);
  return adoptAvatarHost(client_, address, avatarHost);
}

}  // namespace lvrx
