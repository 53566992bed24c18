// The bodies of the requests that create a group or change who is in it. A builder without a kind
// of group in its name serves C-groups; `ownName` is the own address's name in the group. Nothing
// is validated. The builders that take a host may block while they look up keys and image hosts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "chat/api/groupqueries.h"
#include "chat/codec/groupref.h"
#include "chat/model/fwd.h"

namespace lvrx {

class IRequestHost;

// The "type" in the body of such an invitation, and of its notice.
inline constexpr int kInvitationByBarCode = 2;

// As far as the stored members tell.
bool isActiveMember(const GroupRef& group, const std::string& address);

std::string makeRegisterGroupRequest(IRequestHost& host, const TGroup& group);
// For a D-group or an N-group, as the address says. `packetId` is that of the carrying request.
std::string makeRegisterDGroupRequest(IRequestHost& host, const TGroup& group,
                                      const std::string& packetId);

// `group.own` is the inviter. These two leave out invitees without an address.
std::string makeInviteToGroupRequest(IRequestHost& host, const GroupRef& group,
                                     const MemberList& invitees);
std::string makeInviteToGroupNGroupRequest(IRequestHost& host, const GroupRef& group,
                                           const std::string& ownName, const MemberList& invitees);
// Leaves out the invitees that are stored as active members, and gives nothing when none is left.
// With a bar code they are looked up in their own accounts, since the inviter is somebody else.
std::optional<std::string> makeInviteToGroupDGroupRequest(IRequestHost& host, const GroupRef& group,
                                                          const std::string& ownName,
                                                          const MemberList& invitees,
                                                          std::optional<int64_t> barCodeTime = {});

std::string makeReplyJoinGroupInvitationRequest(IRequestHost& host, const GroupRef& group,
                                                bool accepted, const std::string& vCard,
                                                const std::string& ownName);
std::string makeReplyJoinGroupInvitationNGroupRequest(IRequestHost& host, const GroupRef& group,
                                                      bool accepted, const std::string& ownName);

std::string makeApplyToJoinGroupRequest(IRequestHost& host, const GroupRef& group,
                                        const JoinApplication& application);
std::string makeApplyToJoinGroupDGroupRequest(IRequestHost& host, const GroupRef& group,
                                              const JoinApplication& application);
std::string makeApplyToJoinGroupNGroupRequest(IRequestHost& host, const GroupRef& group,
                                              const JoinApplication& application);

// The own address's decision on an application.
struct JoinAudit {
  std::string applicant;
  std::string applicantName;
  bool approved = false;
};

std::string makeAuditJoinApplicationRequest(IRequestHost& host, const GroupRef& group,
                                            const JoinAudit& audit);
std::string makeAuditJoinApplicationNGroupRequest(IRequestHost& host, const GroupRef& group,
                                                  const JoinAudit& audit);

std::string makeQuitGroupRequest(const GroupRef& group, const std::string& ownName);
std::string makeQuitGroupDGroupRequest(const GroupRef& group);
std::string makeQuitGroupNGroupRequest(const GroupRef& group, const std::string& ownName);

std::string makeRemoveGroupMembersRequest(const GroupRef& group, const MemberList& members,
                                          const std::string& ownName);
std::string makeRemoveGroupMembersDGroupRequest(const GroupRef& group, const MemberList& members);
std::string makeRemoveGroupMembersNGroupRequest(const GroupRef& group, const MemberList& members,
                                                const std::string& ownName);

std::string makeDisbandGroupRequest(const GroupRef& group, const std::string& ownName);
std::string makeDisbandGroupDGroupRequest(const GroupRef& group);
std::string makeDisbandGroupNGroupRequest(const GroupRef& group, const std::string& ownName);

}  // namespace lvrx
