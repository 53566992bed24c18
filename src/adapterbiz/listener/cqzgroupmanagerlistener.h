#pragma once

#include <string>

#include "adapterbiz/eventposter.h"
#include "chat/api/igrouplistener.h"
#include "common/jsonobject.h"

namespace lvrx {

// Turns each report of the group manager into the event of the same name.
class CQZGroupManagerListener final : public IGroupListener {
 public:
  using Text = const std::string&;

  explicit CQZGroupManagerListener(EventPoster events) : events_(events) {}

  void onCreateGroup(Text sessionId, Text groupName) override;
  void onGroupDisbanded(Text sessionId, Text groupId, Text whoDisbands) override;
  void onReceiveGroupCardUpdated(Text sessionId, Text groupId, Text who,
                                 const MessagePtr& notice) override;
  void onReceiveSettingUpdated(Text sessionId, Text config) override;
  void onGroupForbidden(Text) override {}

  void onRecvInvitation(Text sessionId, Text invitee, Text inviteePubKey,
                        const MessagePtr& notice) override;
  void onRecvAcception(Text sessionId, Text groupId, Text invitee) override;
  void onRecvDeclination(Text sessionId, Text groupId, Text invitee) override;
  void onRecvJoinApplication(Text sessionId, Text groupId, Text applicant, Text auditor) override;
  void onRecvJoinApproval(Text sessionId, Text groupId, Text who,
                          const MessagePtr& notice) override;
  void onRecvJoinRejection(Text sessionId, Text groupId, Text who) override;

  void onNewMemberJoinGroup(Text sessionId, Text groupId, Text member,
                            const MessagePtr& notice) override;
  void onLeaveGroup(Text sessionId, Text whoLeaves, Text whoReceives,
                    const MessagePtr& notice) override;
  void onKickedOutOfGroup(Text sessionId, Text whoLeaves, Text whoReceives,
                          const MessagePtr& notice) override;
  void onReceiveMemberNameUpdated(Text sessionId, Text quarid, Text name) override;
  void memberChangedInBlackList(Text sessionId, Text groupId, Text who, bool isMyself,
                                bool inBlacklist) override;
  void memberChangedInAdminRole(Text sessionId, Text groupId, Text who, bool isMyself,
                                bool isAdmin) override;

 private:
  // Adds "sessionId" and, for a notice, its text as "msg".
  void repsonseCodeToJson(const char* name, Text sessionId, JsonMembers members,
                          const MessagePtr& notice = nullptr) const;

  EventPoster events_;
};

}  // namespace lvrx
