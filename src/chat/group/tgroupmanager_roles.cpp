#include "chat/codec/groupinfobodies.h"
#include "chat/group/grouprows.h"
#include "chat/group/tgroupmanager.h"
#include "common/json.h"

namespace lvrx {
namespace {

using Texts = std::vector<std::string>;

// Appends what `read` makes of each element of a successful reply's "data".
auto listReader(std::string (*read)(const Json::Value&)) {
  return [read](Texts& list, const TError& result, const Json::Value& reply) {
    if (!result.isSuccess()) return result;
    for (const Json::Value& item : readArray(reply, "data")) list.push_back(read(item));
    return result;
  };
}

}  // namespace

TError TGroupManagerImpl::modifyMemberAdmin(const std::string& sessionId,
                                            const std::string& memberQuarid, bool isAdmin,
                                            Completion done) {
  const GroupRef group = GroupRef::ofSession(sessionId);
  GroupRequest request{
      .command = CMD_G_MODIFY_ADMIN,
      .cGroup = [=] { return makeModifyAdminRequest(group, memberQuarid, isAdmin); },
      .nGroup = [=] { return makeModifyAdminNGroupRequest(group, memberQuarid, isAdmin); },
  };
  const auto store = [=] {
    setMemberRole(group, memberQuarid, isAdmin);
    refreshGroupAdmins(group);
  };
  return requester_.send(group, std::move(request), std::move(done), onSuccess(store));
}

TError TGroupManagerImpl::getGroupAdminsAndType(const std::string& sessionId, Texts& entries,
                                                CompletionWith<Texts> done) {
  const GroupRef group = GroupRef::ofSession(sessionId);
  return requester_.ask(group, GroupRequest{.nGroup = [=] { return makeNGroupB114Request(group); }},
                        entries, std::move(done),
                        listReader([](const Json::Value& item) { return stringOf(item); }));
}

TError TGroupManagerImpl::setGroupEntryBlackList(const std::string& sessionId, const Texts& quarids,
                                                 bool inBlacklist, Completion done) {
  const GroupRef group = GroupRef::ofSession(sessionId);
  GroupRequest request{
      .command = inBlacklist ? CMD_G_MOVE_MEMBER_BLACKLIST : CMD_G_RESTORE_MEMBER_BLACKLIST,
      .cGroup = [=] { return makeMemberBlacklistRequest(group, quarids); },
      .nGroup = [=] { return makeMemberBlacklistNGroupRequest(group, quarids, inBlacklist); },
  };
  const auto store = [=] {
    const MemberStatus status = inBlacklist ? MemberStatus::Blacklisted : MemberStatus::Active;
    for (const std::string& address : quarids) setMemberStatus(group, address, status);
    refreshGroupAdmins(group);
  };
  return requester_.send(group, std::move(request), std::move(done), onSuccess(store));
}

TError TGroupManagerImpl::getContactsInEntryBlacklist(const std::string& sessionId, Texts& quarids,
                                                      CompletionWith<Texts> done) {
  const GroupRef group = GroupRef::ofSession(sessionId);
  GroupRequest request{
      .command = CMD_G_GET_MEMBER_IN_BLACKLIST,
      .cGroup = [=] { return makeGetMemberBlacklistRequest(group); },
      .nGroup = [=] { return makeGetMemberBlacklistNGroupRequest(group); },
  };
  return requester_.ask(
      group, std::move(request), quarids, std::move(done),
      listReader([](const Json::Value& item) { return readString(item, "quarid"); }));
}

}  // namespace lvrx
