#pragma once

#include "chat/db/tdbaccess.h"

namespace lvrx {

// An account's action log.
class LogActionTable : public virtual DbAccess {};

}  // namespace lvrx
