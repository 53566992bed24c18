#pragma once

#include <string>

#include "chat/model/enums.h"

namespace lvrx {

class IClient;

// How requests about a group travel. Those of a C-group are commands of the group space with plain
// bodies; those of the others are CMD_DGROUP_OPERATION with typed bodies, answered by an event.
enum class GroupKind { CGroup, DGroup, NGroup };

// The creator of a stored group that is known only by an invitation into it.
inline constexpr char kUnknownCreator[] = "unkown";

// For a "g." address that is not stored this asks the server, and so may block.
GroupKind groupKindOf(IClient& client, const std::string& myQuarid, const std::string& groupQuarid);

// The chat type of a conversation with the group; may block in the same case.
ChatType groupChatType(IClient& client, const std::string& groupQuarid,
                       const std::string& sessionId);

// The services of the address's domain that know its D-groups and N-groups, and that create them.
std::string groupServiceAddress(const std::string& address);
std::string groupCreationAddress(const std::string& address);

}  // namespace lvrx
