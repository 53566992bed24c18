#pragma once

#include "chat/db/tdbaccess.h"

namespace lvrx {

// The phone book.
class PhoneContactTable : public virtual DbAccess {};

}  // namespace lvrx
