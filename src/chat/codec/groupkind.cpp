#include "chat/codec/groupkind.h"

#include "chat/api/iclient.h"
#include "chat/api/igroupmanager.h"
#include "common/ids.h"

namespace lvrx {

GroupKind groupKindOf(IClient& client, const std::string& myQuarid,
                      const std::string& groupQuarid) {
  if (groupQuarid.starts_with("d.")) return GroupKind::DGroup;
  if (!groupQuarid.starts_with("g.")) return GroupKind::CGroup;
  const ChatType type =
      client.getGroupManager().getGroupChatType(makeSessionId(myQuarid, groupQuarid));
  return type == ChatType::NGroup ? GroupKind::NGroup : GroupKind::CGroup;
}

}  // namespace lvrx
