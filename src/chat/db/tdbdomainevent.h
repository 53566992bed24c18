#pragma once

#include "chat/db/tdbaccess.h"

namespace lvrx {

// The last event sequence ids of an account, by domain.
class DomainEventTable : public virtual DbAccess {};

}  // namespace lvrx
