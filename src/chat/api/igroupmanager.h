#pragma once

#include <json/forwards.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chat/api/callbacks.h"
#include "chat/api/groupqueries.h"
#include "common/terror.h"

namespace lvrx {

class IGroupListener;
struct QZLVRXHeader;

// Groups of every kind and their members. A session id is the own address, ":" and the group's
// address; one with an empty half is code 3. Lists are appended to.
//
// Without `done`, an operation blocks until the gateway's reply has been applied. With it, the
// operation answers 399 and `done` gets the result exactly once, together with any output: the
// output argument is then left alone. An operation that refuses before it sends answers its error
// and does not call `done`.
class IGroupManager {
 public:
  virtual ~IGroupManager() = default;

  virtual void addGroupListener(std::shared_ptr<IGroupListener> listener) = 0;
  virtual void removeGroupListener(const std::shared_ptr<IGroupListener>& listener) = 0;

  // --- Creating, leaving and disbanding ---

  virtual TError registerCGroup(const GroupPtr& group) = 0;
  // Creates a D-group or an N-group, as the address says.
  virtual TError registerDGroup(const GroupPtr& group, Completion done = {}) = 0;
  virtual TError leaveGroup(const std::string& sessionId, Completion done = {}) = 0;
  // For an admin only.
  virtual TError disbandGroup(const std::string& sessionId, const std::string& ownName,
                              Completion done = {}) = 0;

  // --- Invitations and applications ---

  // The result's data may name "blackQuarids" that the group refused.
  virtual TError inviteUsersToGroup(const std::string& sessionId, const MemberList& invitees,
                                    Completion done = {}) = 0;
  // For a D-group only.
  virtual TError inviteUsersToGroupByBarCode(const std::string& sessionId,
                                             const BarCodeInvitation& invitation,
                                             const MemberList& invitees, Completion done = {}) = 0;
  // The gateway is told `accepted` as it is; any number but 0 accepts.
  virtual TError replyJoinGroupInvitation(const std::string& sessionId, int accepted,
                                          const std::string& vCard, const std::string& ownName,
                                          Completion done = {}) = 0;
  virtual TError applyToJoinGroup(const std::string& sessionId, const JoinApplication& application,
                                  Completion done = {}) = 0;
  virtual TError auditApplicationOfJoiningGroup(const std::string& sessionId,
                                                const std::string& applicant,
                                                const std::string& applicantName, bool approved,
                                                Completion done = {}) = 0;

  // --- Fetching from the server. What is fetched is stored. ---

  virtual TError getGroupInfoFromServer(const GroupInfoQuery& query, TGroupInfo& info,
                                        CompletionWith<TGroupInfo> done = {}) = 0;
  // Answers the active members and the time of the list.
  virtual TError getGroupMembersFromServer(const std::string& sessionId, ChatType chatType,
                                           MemberList& members, int64_t& memberTimestamp) = 0;

  // --- What is stored ---

  virtual TError getGroupInfoFromLocal(const std::string& sessionId, TGroupInfo& info) = 0;
  virtual TError getGroupInfoFromLocal(const std::string& sessionId, GroupPtr& group) = 0;
  virtual TError getGroupListFromLocal(const std::string& myQuarid, GroupList& groups) = 0;
  // Chat types are given and answered as decimal texts.
  virtual TError getGroupCountByChatType(const std::string& myQuarid,
                                         const std::vector<std::string>& chatTypes,
                                         std::map<std::string, int>& counts) = 0;
  // The active members.
  virtual TError getGroupMembersFromLocal(const std::string& sessionId, MemberList& members) = 0;
  virtual TError getAdminListFromLocal(const std::string& sessionId, MemberList& admins) = 0;
  virtual TError getGroupInvitingMembersFromLocal(const std::string& sessionId,
                                                  MemberList& invitees) = 0;
  virtual TError getGroupInvitingMemberCountFromLocal(const std::string& sessionId, int& count) = 0;
  // A member of any status.
  virtual TError getGroupMemberInfoFromLocal(const std::string& sessionId,
                                             const std::string& memberQuarid,
                                             MemberPtr& member) = 0;
  // The group's chat type when the own address is a member.
  virtual std::optional<ChatType> isInGroup(const std::string& sessionId) = 0;
  // From the stored group or session. With neither it asks the server, and so may block.
  virtual ChatType getGroupChatType(const std::string& sessionId) = 0;

  // --- Members ---

  virtual TError removeGroupMembers(const std::string& sessionId, const MemberList& members,
                                    Completion done = {}) = 0;
  virtual TError modifyMemberAdmin(const std::string& sessionId, const std::string& memberQuarid,
                                   bool isAdmin, Completion done = {}) = 0;
  virtual TError getGroupAdminsAndType(const std::string& sessionId,
                                       std::vector<std::string>& entries,
                                       CompletionWith<std::vector<std::string>> done = {}) = 0;
  virtual TError setGroupEntryBlackList(const std::string& sessionId,
                                        const std::vector<std::string>& quarids, bool inBlacklist,
                                        Completion done = {}) = 0;
  virtual TError getContactsInEntryBlacklist(
      const std::string& sessionId, std::vector<std::string>& quarids,
      CompletionWith<std::vector<std::string>> done = {}) = 0;
  // These two change one key of the stored member's ext, on this device only.
  virtual TError updateGroupMemberExt(const std::string& sessionId, const std::string& memberQuarid,
                                      const std::string& key, const std::string& value) = 0;
  virtual TError deleteGroupMemberExt(const std::string& sessionId, const std::string& memberQuarid,
                                      const std::string& key) = 0;

  // --- Cards and configuration ---

  // `card` is the own vCard in the group, or a plain name.
  virtual TError updateMemberCardInfo(const std::string& sessionId, const std::string& card,
                                      Completion done = {}) = 0;
  // `card` is the group's vCard, or a remark. An empty name leaves the name unchanged.
  virtual TError updateGroupCardInfo(const std::string& sessionId, const std::string& adminQuarid,
                                     const std::string& card, const std::string& groupName,
                                     Completion done = {}) = 0;
  // The configuration of an N-group is JSON text.
  virtual TError setGroupConfig(const std::string& sessionId, const std::string& config,
                                Completion done = {}) = 0;
  virtual TError updateGroupConfig(const std::string& sessionId, const std::string& config,
                                   Completion done = {}) = 0;
  virtual TError getGroupConfigFromLocal(const std::string& sessionId, std::string& config) = 0;
  virtual TError getGroupConfigFromServer(const std::string& sessionId, std::string& config,
                                          bool save, CompletionWith<std::string> done = {}) = 0;

  // --- Messages on the server ---

  virtual TError searchMessages(const std::string& sessionId, const GroupMessageSearch& search,
                                GroupMessageSearchResult& result) = 0;
  // `msgIds` are joined with commas. The messages carry the server's sequence numbers, unscaled.
  virtual TError getMsgDetailByMsgId(const std::string& sessionId, const std::string& msgIds,
                                     MessageList& messages, bool mentions,
                                     CompletionWith<MessageList> done = {}) = 0;
  virtual TError stickTopMsg(const std::string& sessionId, const std::string& msgId, bool pin,
                             Completion done = {}) = 0;

  // --- For the client core ---

  // Applies a group event, pushed or (`offline`) pulled. Code 10036 says that the event was the
  // answer to a waiting request and must go no further.
  virtual TError onSyncEvent(const QZLVRXHeader& header, const Json::Value& event,
                             bool offline) = 0;
  // After a pull of the events of `own`: fetches once each group that a pulled notice could not
  // change, since the list holds only some kinds of notice.
  virtual void refreshGroupsAfterPull(const std::string& own) = 0;
};

}  // namespace lvrx
