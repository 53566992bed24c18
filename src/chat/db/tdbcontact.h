#pragma once

#include "chat/db/tdbaccess.h"

namespace lvrx {

// An account's contacts and its organisation's departments.
class ContactTables : public virtual DbAccess {};

}  // namespace lvrx
