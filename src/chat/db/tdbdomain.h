#pragma once

#include "chat/db/tdbaccess.h"

namespace lvrx {

// The service's domains and the address router's tables.
class DomainTables : public virtual DbAccess {};

}  // namespace lvrx
