/*
 * Sends the requests by which people come into a group, and writes what the replies imply into the
 * local rows. The public methods turn the session id into a GroupRef, turn down what can be judged
 * locally, and hand requester_ a body builder for each kind of group together with a step for the
 * reply. The address prefix, "c." or "d.", decides which operations a group allows and whether an
 * invitee joins at once. The event handlers of the manager write the same rows, so reply steps
 * that store members look for an active one inside atomically before they set a status.
 */
#include "chat/codec/groupmembershipbodies.h"
#include "chat/group/groupnotice.h"
#include "chat/group/grouprows.h"
#include "chat/group/tgroupmanager.h"
#include "common/clock.h"

namespace lvrx {
namespace {

// The answer to an application from a blacklisted account. It stays an error for the caller, but
// applyApplicationReply also records a refusal notice for it.
constexpr int kReplyBlacklisted = 461;
// Counts as joined when an invitation is accepted: the group is synced as after a success, while
// the caller still receives this code.
constexpr int kReplyAcceptedBefore = 465;

TError nobodyToInvite() { return {kErrAlreadyInGroup, "all members are in group"}; }

// An absent own row gives an empty name, so an invitation still goes out; leaveGroup, in contrast,
// refuses without that row.
std::string ownNameIn(const GroupRef& group) {
  const MemberPtr own = findMember(group, group.own);
  return own ? own->memberName : "";
}

// An invitee is a member of a D-group at once; the other kinds wait for the answer.
void storeInvitees(const GroupRef& group, const MemberList& invitees) {
  const bool joinAtOnce = group.address.starts_with("d.");
  // The test for an active member and the write that depends on it share one atomic step, so an
  // event that admits the same person cannot slip in between.
  atomically(group, [&] {
    for (const MemberPtr& invitee : invitees) {
      const std::string& address = invitee->memberQuarid;
      // A row that is merely Invited or Applying does not stop a new invitation. In a D-group an
      // address listed twice is counted once, because the first pass has already stored it as
      // active.
      if (address.empty() || isActiveMember(group, address)) continue;
      const MemberPtr row =
          makeMember(group, address, joinAtOnce ? MemberStatus::Active : MemberStatus::Invited);
      setMemberName(*row, invitee->memberName);
      if (!invitee->memberNamePinYin.empty()) row->memberNamePinYin = invitee->memberNamePinYin;
      // The count moves only for a saved row whose member joined at once. Inviting three people,
      // one of them already active, adds 2 in a D-group and 0 in other groups.
      if (db().saveGroupMemberList(group.own, {row}) && joinAtOnce) {
        db().changeGroupCurrNum(group.own, group.address, 1);
      }
    }
  });
}

void storeAudit(const GroupRef& group, const JoinAudit& audit) {
  atomically(group, [&] {
    // Written ahead of the test for an active member, so the decision is kept even when the
    // admitting event came first.
    db().updateGroupMemberExt(group.own, group.address, audit.applicant, kApplyStatus,
                              audit.approved ? "approved" : "rejected");
    // The event that admits the applicant may overtake the reply.
    if (isActiveMember(group, audit.applicant)) return;
    setMemberStatus(group, audit.applicant, MemberStatus::Audited);
    // Approval counts the applicant although the row is only Audited. The later join event
    // recounts instead of adding one, so the person is not counted twice; if that event came
    // first, the return above leaves its count alone.
    if (audit.approved) db().changeGroupCurrNum(group.own, group.address, 1);
  });
}

}  // namespace

TError TGroupManagerImpl::inviteUsersToGroup(const std::string& sessionId,
                                             const MemberList& invitees, Completion done) {
  const GroupRef group = GroupRef::ofSession(sessionId);
  if (!group.isComplete()) return wrongParams(group);
  if (group.address.starts_with("c.")) return {kErrGroupRefuses, ""};

  const std::string ownName = ownNameIn(group);
  // Built before the request, since this builder may find nobody left to invite and that has to be
  // reported without sending anything. The dGroup closure dereferences the optional, so it may run
  // only for a "d." address.
  std::optional<std::string> dGroupBody;
  if (group.address.starts_with("d.")) {
    dGroupBody = makeInviteToGroupDGroupRequest(client_, group, ownName, invitees);
    if (!dGroupBody) return nobodyToInvite();
  }
  GroupRequest request{
      .command = CMD_G_INVITE_USER_TO_GROUP,
      .cGroup = [=, this] { return makeInviteToGroupRequest(client_, group, invitees); },
      .dGroup = [=] { return *dGroupBody; },
      .nGroup =
          [=, this] { return makeInviteToGroupNGroupRequest(client_, group, ownName, invitees); },
  };
  // Rows are written from the reply, not before sending, so a refused invitation leaves no
  // invitees behind.
  return requester_.send(group, std::move(request), std::move(done),
                         onSuccess([=] { storeInvitees(group, invitees); }));
}

TError TGroupManagerImpl::inviteUsersToGroupByBarCode(const std::string& sessionId,
                                                      const BarCodeInvitation& invitation,
                                                      const MemberList& invitees, Completion done) {
  const GroupRef group = GroupRef::ofSession(sessionId);
  if (!group.isComplete()) return wrongParams(group);
  if (!group.address.starts_with("d.")) return {kErrFailed, "unsupported operation"};
  // The body speaks for the inviter named in the bar code, with that person's name and timestamp,
  // and not for the own address.
  const std::optional<std::string> body =
      makeInviteToGroupDGroupRequest(client_, {invitation.inviter, group.address},
                                     invitation.inviterName, invitees, invitation.timestamp);
  if (!body) return nobodyToInvite();
  // One body is enough, as other kinds were turned down above. The reply step fetches the group
  // instead of storing the invitees itself.
  return requester_.send(
      group, AddressedRequest{.receiver = group.address, .body = [=] { return *body; }},
      std::move(done), onSuccess([=, this] { syncGroup(group, ChatType::DGroup); }));
}

TError TGroupManagerImpl::replyJoinGroupInvitation(const std::string& sessionId, int accepted,
                                                   const std::string& vCard,
                                                   const std::string& ownName, Completion done) {
  const GroupRef group = GroupRef::ofSession(sessionId);
  if (!group.isComplete()) return wrongParams(group);
  // Invitees of a D-group are members at once, so there is no invitation to answer.
  if (group.address.starts_with("d.")) return {kErrFailed, ""};

  // Any value but 0 accepts, so 2 or -1 joins just as 1 does.
  const bool joins = accepted != 0;
  GroupRequest request{
      .command = CMD_G_RESPOND_TO_GROUP_INVITE,
      .cGroup =
          [=, this] {
            return makeReplyJoinGroupInvitationRequest(client_, group, joins, vCard, ownName);
          },
      .nGroup =
          [=, this] {
            return makeReplyJoinGroupInvitationNGroupRequest(client_, group, joins, ownName);
          },
  };
  auto apply = [=, this](const TError& result, const Json::Value&) {
    // Declining changes nothing locally, whatever the reply.
    if (joins && (result.isSuccess() || result.code == kReplyAcceptedBefore)) {
      syncGroup(group, chatTypeOf(group));
    }
    return result;
  };
  return requester_.send(group, std::move(request), std::move(done), std::move(apply));
}

TError TGroupManagerImpl::applyToJoinGroup(const std::string& sessionId,
                                           const JoinApplication& application, Completion done) {
  const GroupRef group = GroupRef::ofSession(sessionId);
  if (!group.isComplete()) return wrongParams(group);
  // Needs an active own row, so an account whose earlier application is still waiting may apply
  // again.
  if (isInGroup(sessionId)) return {kErrAlreadyInGroup, sessionId + " is already in group"};
  if (group.address.starts_with("c.")) return {kErrGroupRefuses, ""};

  GroupRequest request{
      .command = CMD_G_APPLY_TO_JOINGROUP,
      .cGroup = [=, this] { return makeApplyToJoinGroupRequest(client_, group, application); },
      .dGroup = [=,
                 this] { return makeApplyToJoinGroupDGroupRequest(client_, group, application); },
      .nGroup = [=,
                 this] { return makeApplyToJoinGroupNGroupRequest(client_, group, application); },
  };
  // The reply is interpreted by the group type the caller put into the application, not by the
  // address prefix.
  return requester_.send(group, std::move(request), std::move(done),
                         [=, this](const TError& result, const Json::Value&) {
                           return applyApplicationReply(group, application.groupType, result);
                         });
}

// Returns what the caller is told, which can differ from the reply: a successful D-group
// application becomes kErrFailed if the group cannot be fetched. Failures other than the blacklist
// pass through and touch no rows.
TError TGroupManagerImpl::applyApplicationReply(const GroupRef& group, GroupType type,
                                                const TError& result) {
  const auto fetchInfoOnly = [&] {
    return syncGroup(group, chatTypeOf(group), GroupRefresh::InfoOnly, /*stick=*/false).group;
  };
  if (result.code == kReplyBlacklisted) {
    // The fetched group is not needed here, so the refusal is recorded even if the fetch brings
    // nothing.
    fetchInfoOnly();
    recordOwnApplication(group, kEventRefusedByBlacklist, "");
  } else if (result.isSuccess() && type == GroupType::DGroup) {
    // The greeting takes its payload from the config of the fetched group, so it cannot be
    // recorded without one.
    const GroupPtr fetched = fetchInfoOnly();
    if (!fetched) return {kErrFailed, ""};
    recordOwnApplication(group, kEventJoinGreeting, fetched->config);
  } else if (result.isSuccess()) {
    syncGroup(group, chatTypeOf(group));
  }
  return result;
}

// Builds an event as if the group had sent it to the own address, so that the notice is made by
// the same createGroupNotice that serves received events.
void TGroupManagerImpl::recordOwnApplication(const GroupRef& group, int eventType,
                                             const std::string& payload) {
  GroupNotifyEvent event(Json::Value::nullSingleton());
  event.eventType = eventType;
  event.from = event.groupQuarid = group.address;
  event.to = group.own;
  event.sessionId = group.sessionId();
  event.timestamp = nowMillis();
  event.payload = payload;
  // Without a notice only the announcement is skipped; the Applying row below is still stored.
  if (const std::optional<GroupNotice> notice = createGroupNotice(event, /*offline=*/false)) {
    announceAlone(*notice);
  }
  atomically(group, [&] {
    // The event that admits the own address may overtake the reply.
    if (isActiveMember(group, group.own)) return;
    db().saveGroupMemberList(group.own, {makeMember(group, group.own, MemberStatus::Applying)});
  });
}

TError TGroupManagerImpl::auditApplicationOfJoiningGroup(const std::string& sessionId,
                                                         const std::string& applicant,
                                                         const std::string& applicantName,
                                                         bool approved, Completion done) {
  const GroupRef group = GroupRef::ofSession(sessionId);
  // Copied into the closures, so neither the request nor the reply step depends on the lifetime of
  // the caller's arguments.
  const JoinAudit audit{applicant, applicantName, approved};
  GroupRequest request{
      .command = CMD_G_AUDIT_APPLICATION_JOIN_GROUP,
      .cGroup = [=, this] { return makeAuditJoinApplicationRequest(client_, group, audit); },
      .nGroup = [=, this] { return makeAuditJoinApplicationNGroupRequest(client_, group, audit); },
  };
  return requester_.send(group, std::move(request), std::move(done),
                         onSuccess([=] { storeAudit(group, audit); }));
}

}  // namespace lvrx
