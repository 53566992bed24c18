#pragma once

#include "chat/db/tdbaccess.h"

namespace lvrx {

// An account's topics and their sessions.
class TopicTable : public virtual DbAccess {};

}  // namespace lvrx
