#include "chat/codec/groupkind.h"

#include "chat/api/iclient.h"
#include "chat/api/igroupmanager.h"
#include "common/ids.h"

namespace lvrx {
namespace {

std::string domainOrAll(const std::string& address) {
  return address.find('@') == std::string::npos ? address : addressDomain(address);
}

}  // namespace

GroupKind groupKindOf(IClient& client, const std::string& myQuarid,
                      const std::string& groupQuarid) {
  switch (groupChatType(client, groupQuarid, makeSessionId(myQuarid, groupQuarid))) {
    case ChatType::DGroup:
      return GroupKind::DGroup;
    case ChatType::NGroup:
      return GroupKind::NGroup;
    default:
      return GroupKind::CGroup;
  }
}

ChatType groupChatType(IClient& client, const std::string& groupQuarid,
                       const std::string& sessionId) {
  if (groupQuarid.starts_with("c.")) return ChatType::CGroup;
  if (groupQuarid.starts_with("d.")) return ChatType::DGroup;
  const bool isNGroup = groupQuarid.starts_with("g.") &&
                        client.getGroupManager().getGroupChatType(sessionId) == ChatType::NGroup;
  return isNGroup ? ChatType::NGroup : ChatType::Group;
}

std::string groupServiceAddress(const std::string& address) {
  return "a.group@" + domainOrAll(address);
}

std::string groupCreationAddress(const std::string& address) {
  return "a.dm@" + domainOrAll(address);
}

}  // namespace lvrx
