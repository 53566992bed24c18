#pragma once

#include "chat/db/tdbaccess.h"

namespace lvrx {

// The members of an account's groups.
class GroupMemberTable : public virtual DbAccess {};

}  // namespace lvrx
