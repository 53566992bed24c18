#pragma once

#include "chat/db/tdbaccess.h"

namespace lvrx {

// The user's own business cards.
class CardTable : public virtual DbAccess {};

}  // namespace lvrx
