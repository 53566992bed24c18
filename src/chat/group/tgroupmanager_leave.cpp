/*
 * Sends the requests that end a membership: the account's own leave, the removal of others and the
 * disbanding of a group. Each method first reads the own member row and refuses without it, then
 * leaves all local changes to the reply step, so a failed request alters nothing here. Leaving and
 * disbanding drop the whole local group, while a removal only marks the rows of those removed.
 */
#include "chat/codec/groupmembershipbodies.h"
#include "chat/group/grouprows.h"
#include "chat/group/tgroupmanager.h"

namespace lvrx {

TError TGroupManagerImpl::leaveGroup(const std::string& sessionId, Completion done) {
  const GroupRef group = GroupRef::ofSession(sessionId);
  if (!group.isComplete()) return wrongParams(group);
  const MemberPtr own = findMember(group, group.own);
  // The builders below dereference own for its name, so this check has to come before they are
  // made.
  if (!own) return noOwnMember();

  GroupRequest request{
      .command = CMD_G_PROCESS_GROUPQUIT,
      .cGroup = [=] { return makeQuitGroupRequest(group, own->memberName); },
      .dGroup = [=] { return makeQuitGroupDGroupRequest(group); },
      .nGroup = [=] { return makeQuitGroupNGroupRequest(group, own->memberName); },
      .forgetsGroup = true,
  };
  // forgetsGroup is set on the requests whose success ends in removeLocalGroup, here and in
  // disbandGroup; a new request of that sort needs both.
  return requester_.send(group, std::move(request), std::move(done),
                         onSuccess([=, this] { removeLocalGroup(group); }));
}

// Whether the own address may remove anybody is the gateway's decision.
TError TGroupManagerImpl::removeGroupMembers(const std::string& sessionId,
                                             const MemberList& members, Completion done) {
  const GroupRef group = GroupRef::ofSession(sessionId);
  if (!group.isComplete()) return wrongParams(group);
  const MemberPtr own = findMember(group, group.own);
  if (!own) return {kErrNoOwnMember, "failed to get my group admin info from db"};

  GroupRequest request{
      .command = CMD_G_REMOVE_GROUP_MEMBERS,
      .cGroup = [=] { return makeRemoveGroupMembersRequest(group, members, own->memberName); },
      .dGroup = [=] { return makeRemoveGroupMembersDGroupRequest(group, members); },
      .nGroup =
          [=] { return makeRemoveGroupMembersNGroupRequest(group, members, own->memberName); },
  };
  // In a D-group the rows stay as they are until the removal event arrives, whose handler deletes
  // them; marking them here too would do the work twice. Other kinds are marked straight from the
  // reply.
  auto apply = [=](const TError& result, const Json::Value&) {
    if (!result.isSuccess()) return result;
    if (group.address.starts_with("d.")) return TError();  // Its event changes the rows.
    markMembersRemoved(group, members);
    return result;
  };
  return requester_.send(group, std::move(request), std::move(done), std::move(apply));
}

TError TGroupManagerImpl::disbandGroup(const std::string& sessionId, const std::string& ownName,
                                       Completion done) {
  const GroupRef group = GroupRef::ofSession(sessionId);
  if (!group.isComplete()) return wrongParams(group);
  const MemberPtr own = findMember(group, group.own);
  // Unlike a removal, disbanding is checked against the local role before anything is sent. A
  // missing own row gets the same answer as a member who is not an admin, and the name sent is the
  // caller's, not the stored one.
  if (!own || own->amIadmin != MemberRole::Admin) return {kErrFailed, "you are not admin"};

  GroupRequest request{
      .command = CMD_G_DISBAND_GROUP,
      .cGroup = [=] { return makeDisbandGroupRequest(group, ownName); },
      .dGroup = [=] { return makeDisbandGroupDGroupRequest(group); },
      .nGroup = [=] { return makeDisbandGroupNGroupRequest(group, ownName); },
      .forgetsGroup = true,
  };
  return requester_.send(group, std::move(request), std::move(done),
                         onSuccess([=, this] { removeLocalGroup(group); }));
}

}  // namespace lvrx
