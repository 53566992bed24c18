#pragma once

#include "chat/db/tdbaccess.h"

namespace lvrx {

// The own addresses, their settings and the progress of mail imports.
class AccountTables : public virtual DbAccess {};

}  // namespace lvrx
