#pragma once

#include <string>

#include "chat/model/fwd.h"

namespace lvrx {

// What the group manager reports. Called at once, on the thread that handles the event or reply.
// `sessionId` is the own address, ":" and the group's address `groupId`; `notice` is the message
// that tells the event in the group's session.
class IGroupListener {
 public:
  virtual ~IGroupListener() = default;

  // --- The group ---

  virtual void onCreateGroup(const std::string& sessionId, const std::string& groupName) = 0;
  virtual void onGroupDisbanded(const std::string& sessionId, const std::string& groupId,
                                const std::string& whoDisbands) = 0;
  // The group's name changed.
  virtual void onReceiveGroupCardUpdated(const std::string& sessionId, const std::string& groupId,
                                         const std::string& who, const MessagePtr& notice) = 0;
  virtual void onReceiveSettingUpdated(const std::string& sessionId, const std::string& config) = 0;
  // The gateway refused a configuration request of the own address.
  virtual void onGroupForbidden(const std::string& quarid) = 0;

  // --- Invitations and applications ---

  virtual void onRecvInvitation(const std::string& sessionId, const std::string& invitee,
                                const std::string& inviteePubKey, const MessagePtr& notice) = 0;
  virtual void onRecvAcception(const std::string& sessionId, const std::string& groupId,
                               const std::string& invitee) = 0;
  virtual void onRecvDeclination(const std::string& sessionId, const std::string& groupId,
                                 const std::string& invitee) = 0;
  virtual void onRecvJoinApplication(const std::string& sessionId, const std::string& groupId,
                                     const std::string& applicant, const std::string& auditor) = 0;
  // The answer to the own application.
  virtual void onRecvJoinApproval(const std::string& sessionId, const std::string& groupId,
                                  const std::string& who, const MessagePtr& notice) = 0;
  virtual void onRecvJoinRejection(const std::string& sessionId, const std::string& groupId,
                                   const std::string& who) = 0;

  // --- Members ---

  virtual void onNewMemberJoinGroup(const std::string& sessionId, const std::string& groupId,
                                    const std::string& member, const MessagePtr& notice) = 0;
  virtual void onLeaveGroup(const std::string& sessionId, const std::string& whoLeaves,
                            const std::string& whoReceives, const MessagePtr& notice) = 0;
  // The own address was removed.
  virtual void onKickedOutOfGroup(const std::string& sessionId, const std::string& whoLeaves,
                                  const std::string& whoReceives, const MessagePtr& notice) = 0;
  virtual void onReceiveMemberNameUpdated(const std::string& sessionId, const std::string& quarid,
                                          const std::string& name) = 0;
  virtual void memberChangedInBlackList(const std::string& sessionId, const std::string& groupId,
                                        const std::string& who, bool isMyself,
                                        bool inBlacklist) = 0;
  virtual void memberChangedInAdminRole(const std::string& sessionId, const std::string& groupId,
                                        const std::string& who, bool isMyself, bool isAdmin) = 0;
};

}  // namespace lvrx
