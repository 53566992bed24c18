#pragma once

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>

#include "chat/api/iclient.h"
#include "chat/api/igrouplistener.h"
#include "chat/api/igroupmanager.h"
#include "chat/group/grouprequester.h"
#include "chat/session/grouptenure.h"
#include "common/listenerlist.h"

namespace lvrx {

struct GroupNotice;
struct GroupNotifyEvent;

// The group manager. It keeps nothing but its listeners and the groups that a pull left stale:
// every operation works on the stored rows, so any number of them, and of events, may run at once.
// It must outlive the requests it has sent.
class TGroupManagerImpl final : public IGroupManager {
 public:
  explicit TGroupManagerImpl(IClient& client)
      : client_(client), requester_(client, [this](const GroupRef& group) { dropGroup(group); }) {}

  void addGroupListener(std::shared_ptr<IGroupListener> listener) override;
  void removeGroupListener(const std::shared_ptr<IGroupListener>& listener) override;

  TError registerCGroup(const GroupPtr& group) override;
  TError registerDGroup(const GroupPtr& group, Completion done) override;
  TError leaveGroup(const std::string& sessionId, Completion done) override;
  TError disbandGroup(const std::string& sessionId, const std::string& ownName,
                      Completion done) override;

  TError inviteUsersToGroup(const std::string& sessionId, const MemberList& invitees,
                            Completion done) override;
  TError inviteUsersToGroupByBarCode(const std::string& sessionId,
                                     const BarCodeInvitation& invitation,
                                     const MemberList& invitees, Completion done) override;
  TError replyJoinGroupInvitation(const std::string& sessionId, int accepted,
                                  const std::string& vCard, const std::string& ownName,
                                  Completion done) override;
  TError applyToJoinGroup(const std::string& sessionId, const JoinApplication& application,
                          Completion done) override;
  TError auditApplicationOfJoiningGroup(const std::string& sessionId, const std::string& applicant,
                                        const std::string& applicantName, bool approved,
                                        Completion done) override;

  TError getGroupInfoFromServer(const GroupInfoQuery& query, TGroupInfo& info,
                                CompletionWith<TGroupInfo> done) override;
  TError getGroupMembersFromServer(const std::string& sessionId, ChatType chatType,
                                   MemberList& members, int64_t& memberTimestamp) override;

  TError getGroupInfoFromLocal(const std::string& sessionId, TGroupInfo& info) override;
  TError getGroupInfoFromLocal(const std::string& sessionId, GroupPtr& group) override;
  TError getGroupListFromLocal(const std::string& myQuarid, GroupList& groups) override;
  TError getGroupCountByChatType(const std::string& myQuarid,
                                 const std::vector<std::string>& chatTypes,
                                 std::map<std::string, int>& counts) override;
  TError getGroupMembersFromLocal(const std::string& sessionId, MemberList& members) override;
  TError getAdminListFromLocal(const std::string& sessionId, MemberList& admins) override;
  TError getGroupInvitingMembersFromLocal(const std::string& sessionId,
                                          MemberList& invitees) override;
  TError getGroupInvitingMemberCountFromLocal(const std::string& sessionId, int& count) override;
  TError getGroupMemberInfoFromLocal(const std::string& sessionId, const std::string& memberQuarid,
                                     MemberPtr& member) override;
  std::optional<ChatType> isInGroup(const std::string& sessionId) override;
  ChatType getGroupChatType(const std::string& sessionId) override;

  TError removeGroupMembers(const std::string& sessionId, const MemberList& members,
                            Completion done) override;
  TError modifyMemberAdmin(const std::string& sessionId, const std::string& memberQuarid,
                           bool isAdmin, Completion done) override;
  TError getGroupAdminsAndType(const std::string& sessionId, std::vector<std::string>& entries,
                               CompletionWith<std::vector<std::string>> done) override;
  TError setGroupEntryBlackList(const std::string& sessionId,
                                const std::vector<std::string>& quarids, bool inBlacklist,
                                Completion done) override;
  TError getContactsInEntryBlacklist(const std::string& sessionId,
                                     std::vector<std::string>& quarids,
                                     CompletionWith<std::vector<std::string>> done) override;
  TError updateGroupMemberExt(const std::string& sessionId, const std::string& memberQuarid,
                              const std::string& key, const std::string& value) override;
  TError deleteGroupMemberExt(const std::string& sessionId, const std::string& memberQuarid,
                              const std::string& key) override;

  TError updateMemberCardInfo(const std::string& sessionId, const std::string& card,
                              Completion done) override;
  TError updateGroupCardInfo(const std::string& sessionId, const std::string& adminQuarid,
                             const std::string& card, const std::string& groupName,
                             Completion done) override;
  TError setGroupConfig(const std::string& sessionId, const std::string& config,
                        Completion done) override;
  TError updateGroupConfig(const std::string& sessionId, const std::string& config,
                           Completion done) override;
  TError getGroupConfigFromLocal(const std::string& sessionId, std::string& config) override;
  TError getGroupConfigFromServer(const std::string& sessionId, std::string& config, bool save,
                                  CompletionWith<std::string> done) override;

  TError searchMessages(const std::string& sessionId, const GroupMessageSearch& search,
                        GroupMessageSearchResult& result) override;
  TError getMsgDetailByMsgId(const std::string& sessionId, const std::string& msgIds,
                             MessageList& messages, bool mentions,
                             CompletionWith<MessageList> done) override;
  TError stickTopMsg(const std::string& sessionId, const std::string& msgId, bool pin,
                     Completion done) override;

  TError onSyncEvent(const QZLVRXHeader& header, const Json::Value& event, bool offline) override;
  void refreshGroupsAfterPull(const std::string& own) override;

 private:
  // --- Replies ---

  TError storeCreatedGroup(const GroupPtr& group, const Json::Value& data);
  TError applyApplicationReply(const GroupRef& group, GroupType type, const TError& result);
  void recordOwnApplication(const GroupRef& group, int eventType, const std::string& payload);
  TError applyGroupInfo(const GroupInfoQuery& query, TGroupInfo& info, const Json::Value& data);
  void readGroupInfo(const GroupRef& group, const Json::Value& data, TGroup& record);
  size_t getMembersFromJson(const GroupRef& group, const Json::Value& array, MemberList& members,
                            int64_t& memberTimestamp);
  using ConfigBody = std::string (*)(const GroupRef&, const std::string& config);
  TError sendGroupConfig(const std::string& sessionId, ConfigBody makeBody,
                         const std::string& config, Completion done);

  // --- Keeping session, contact and polling list in step with the rows ---

  // Whether the group is still the account's for a step that asked the server at `since`.
  static bool stillMine(const GroupRef& group, GroupTenure::Mark since);

  // Refreshes the group from the server; its `group` is null when nothing was fetched. `since`
  // is when the step that brought the refresh asked the server, by default now.
  TGroupInfo syncGroup(const GroupRef& group, ChatType chatType,
                       GroupRefresh status = GroupRefresh::Everything, bool stick = true,
                       GroupTenure::Mark since = 0);
  ChatType chatTypeOf(const GroupRef& group);
  // False when the server says that the account is not in the group; a failed request says
  // nothing. Stores the members that it is given.
  bool mayBeMember(const GroupRef& group, ChatType chatType);
  void updateGroupSession(const GroupRef& group, ChatType chatType, int64_t time,
                          const std::string& title);
  void takeServerSettings(const GroupRef& group, GroupTenure::Mark since);
  void keepMuteInContact(const GroupRef& group, bool muted);
  // True once for a group whose contact this device's create made anew on the server.
  bool takeContactMadeHere(const GroupRef& group);
  static ContactPtr groupToContact(const TGroup& group);
  static ContactPtr findGroupContact(const GroupRef& group);
  void syncGroupContact(const TGroup& group);
  void addGroupPollingDomain(const GroupRef& group, GroupTenure::Mark since);
  void removeGroupPollingDomain(const GroupRef& group);
  // Forgets the group: its session, its messages, the rows and the contact, and every late write
  // of upkeep that was asked for before.
  void removeLocalGroup(const GroupRef& group);
  // Removes them, as after a late write to a group that was forgotten.
  void dropGroup(const GroupRef& group);
  // Forgets the session and the messages of a group that the server says the account is not in,
  // and that this device never stored: its contact is not this device's to change.
  void forgetLeftGroup(const GroupRef& group);
  // Has the server asked after the pull whether the account is in the group.
  void markStale(const GroupRef& group);

  // The signed URL of the image of the group or, given an address, of a member in it. Empty until
  // the image host is known.
  static std::string imageUrl(const GroupRef& group, const std::string& member = {});
  // Sets `name` if the ext data of `address` has one. True when it brought an image host.
  bool adoptExtData(const std::string& extData, const std::string& address, std::string& name);

  // --- Events ---

  TError handleSyncEvent(const QZLVRXHeader& header, const Json::Value& json, bool offline);
  void onGroupCrossDomainEvents(const QZLVRXHeader& header, const Json::Value& json, bool offline);
  bool onRecvSecondReply(const GroupNotifyEvent& event);
  // Takes the event's body and frame with it.
  void forwardToChatManager(const QZLVRXHeader& header, GroupNotifyEvent& event, bool offline);
  // Stores the event's notice, if it is one to show. Nothing when it was handled before. A stored
  // notice waits to be announced: by the group event that carries it as "msg", or else by
  // announceAlone.
  std::optional<GroupNotice> createGroupNotice(const GroupNotifyEvent& event, bool offline);
  // Announces a stored notice that no group event carries.
  void announceAlone(const GroupNotice& notice);

  struct EventHandler;
  static const EventHandler* findEventHandler(int eventType);

  void onRecvJoinGroupApplication(const GroupNotifyEvent& event, bool offline);
  void onJoinGroupAccepted(const GroupNotifyEvent& event, bool offline);
  void onJoinGroupRejected(const GroupNotifyEvent& event, bool offline);
  void onRecvInvitation(const GroupNotifyEvent& event, bool offline);
  void onRecvInvitationReject(const GroupNotifyEvent& event, bool offline);
  void onRecvInvitationAccepted(const GroupNotifyEvent& event, bool offline);
  void onRecvNewMemberJoinGroup(const GroupNotifyEvent& event, bool offline);
  bool admitMember(const GroupNotifyEvent& event, bool offline);
  void onMembersAreKickedOutOfTheGroup(const GroupNotifyEvent& event, bool offline);
  void onRecvMemberLeavesGroup(const GroupNotifyEvent& event, bool offline);
  // True when the event is an old leave or removal of the account that this device replays, and
  // it has dropped what that took.
  bool replayedOwnDeparture(const GroupNotifyEvent& event, bool offline);

  void onGroupCreated(const GroupNotifyEvent& event);
  void onGroupDisbanded(const GroupNotifyEvent& event, bool offline);
  void onRecvGroupCardUpdated(const GroupNotifyEvent& event, bool offline);
  void onRecvGroupConfigUpdated(const GroupNotifyEvent& event, bool offline);
  void onRecvMemberNameUpdated(const GroupNotifyEvent& event, bool offline);
  void onMemberBlackListChanged(const GroupNotifyEvent& event, bool offline);
  void onMemberAdminRoleChanged(const GroupNotifyEvent& event, bool offline);

  IClient& client_;
  GroupRequester requester_;
  ListenerList<IGroupListener> listeners_;
  std::mutex staleMutex_;                                      // Also of contactsMadeHere_.
  std::set<std::pair<std::string, std::string>> staleGroups_;  // Own address and group address.
  std::set<std::string> contactsMadeHere_;  // Session ids, until the mute is written into them.
};

}  // namespace lvrx
