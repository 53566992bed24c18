#pragma once

#include "chat/db/tdbaccess.h"

namespace lvrx {

// The groups that an account knows.
class GroupTable : public virtual DbAccess {};

}  // namespace lvrx
