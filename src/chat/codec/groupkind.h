#pragma once

#include <string>

namespace lvrx {

class IClient;

// How requests about a group travel. Those of a C-group are commands of the group space with plain
// bodies; those of the others are CMD_DGROUP_OPERATION with typed bodies, answered by an event.
enum class GroupKind { CGroup, DGroup, NGroup };

// For a "g." address that is not stored this asks the server, and so may block.
GroupKind groupKindOf(IClient& client, const std::string& myQuarid, const std::string& groupQuarid);

}  // namespace lvrx
