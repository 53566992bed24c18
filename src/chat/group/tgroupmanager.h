#pragma once

#include "chat/api/iclient.h"
#include "chat/api/igroupmanager.h"

namespace lvrx {

// Every operation fails or finds nothing.
class TGroupManagerImpl final : public IGroupManager {
 public:
  explicit TGroupManagerImpl(IClient&) {}

  void addGroupListener(std::shared_ptr<IGroupListener>) override {}
  void removeGroupListener(const std::shared_ptr<IGroupListener>&) override {}
  TError registerCGroup(const GroupPtr&) override { return notImplemented(); }
  TError registerDGroup(const GroupPtr&, Completion) override { return notImplemented(); }
  TError leaveGroup(const std::string&, Completion) override { return notImplemented(); }
  TError disbandGroup(const std::string&, const std::string&, Completion) override {
    return notImplemented();
  }
  TError inviteUsersToGroup(const std::string&, const MemberList&, Completion) override {
    return notImplemented();
  }
  TError inviteUsersToGroupByBarCode(const std::string&, const BarCodeInvitation&,
                                     const MemberList&, Completion) override {
    return notImplemented();
  }
  TError replyJoinGroupInvitation(const std::string&, int, const std::string&, const std::string&,
                                  Completion) override {
    return notImplemented();
  }
  TError applyToJoinGroup(const std::string&, const JoinApplication&, Completion) override {
    return notImplemented();
  }
  TError auditApplicationOfJoiningGroup(const std::string&, const std::string&, const std::string&,
                                        bool, Completion) override {
    return notImplemented();
  }
  TError getGroupInfoFromServer(const GroupInfoQuery&, TGroupInfo&,
                                CompletionWith<TGroupInfo>) override {
    return notImplemented();
  }
  TError getGroupMembersFromServer(const std::string&, ChatType, MemberList&, int64_t&) override {
    return notImplemented();
  }
  TError getGroupInfoFromLocal(const std::string&, TGroupInfo&) override {
    return notImplemented();
  }
  TError getGroupInfoFromLocal(const std::string&, GroupPtr&) override { return notImplemented(); }
  TError getGroupListFromLocal(const std::string&, GroupList&) override { return notImplemented(); }
  TError getGroupCountByChatType(const std::string&, const std::vector<std::string>&,
                                 std::map<std::string, int>&) override {
    return notImplemented();
  }
  TError getGroupMembersFromLocal(const std::string&, MemberList&) override {
    return notImplemented();
  }
  TError getAdminListFromLocal(const std::string&, MemberList&) override {
    return notImplemented();
  }
  TError getGroupInvitingMembersFromLocal(const std::string&, MemberList&) override {
    return notImplemented();
  }
  TError getGroupInvitingMemberCountFromLocal(const std::string&, int&) override {
    return notImplemented();
  }
  TError getGroupMemberInfoFromLocal(const std::string&, const std::string&, MemberPtr&) override {
    return notImplemented();
  }
  std::optional<ChatType> isInGroup(const std::string&) override { return {}; }
  ChatType getGroupChatType(const std::string&) override { return {}; }
  TError removeGroupMembers(const std::string&, const MemberList&, Completion) override {
    return notImplemented();
  }
  TError modifyMemberAdmin(const std::string&, const std::string&, bool, Completion) override {
    return notImplemented();
  }
  TError getGroupAdminsAndType(const std::string&, std::vector<std::string>&,
                               CompletionWith<std::vector<std::string>>) override {
    return notImplemented();
  }
  TError setGroupEntryBlackList(const std::string&, const std::vector<std::string>&, bool,
                                Completion) override {
    return notImplemented();
  }
  TError getContactsInEntryBlacklist(const std::string&, std::vector<std::string>&,
                                     CompletionWith<std::vector<std::string>>) override {
    return notImplemented();
  }
  TError updateGroupMemberExt(const std::string&, const std::string&, const std::string&,
                              const std::string&) override {
    return notImplemented();
  }
  TError deleteGroupMemberExt(const std::string&, const std::string&, const std::string&) override {
    return notImplemented();
  }
  TError updateMemberCardInfo(const std::string&, const std::string&, Completion) override {
    return notImplemented();
  }
  TError updateGroupCardInfo(const std::string&, const std::string&, const std::string&,
                             const std::string&, Completion) override {
    return notImplemented();
  }
  TError setGroupConfig(const std::string&, const std::string&, Completion) override {
    return notImplemented();
  }
  TError updateGroupConfig(const std::string&, const std::string&, Completion) override {
    return notImplemented();
  }
  TError getGroupConfigFromLocal(const std::string&, std::string&) override {
    return notImplemented();
  }
  TError getGroupConfigFromServer(const std::string&, std::string&, bool,
                                  CompletionWith<std::string>) override {
    return notImplemented();
  }
  TError searchMessages(const std::string&, const GroupMessageSearch&,
                        GroupMessageSearchResult&) override {
    return notImplemented();
  }
  TError getMsgDetailByMsgId(const std::string&, const std::string&, MessageList&, bool,
                             CompletionWith<MessageList>) override {
    return notImplemented();
  }
  TError stickTopMsg(const std::string&, const std::string&, bool, Completion) override {
    return notImplemented();
  }
  TError onSyncEvent(const QZLVRXHeader&, const Json::Value&, bool) override {
    return notImplemented();
  }

 private:
  static TError notImplemented() { return {kErrFailed, "not implemented"}; }
};

}  // namespace lvrx
