#pragma once

#include <string>

#include "common/terror.h"

namespace krel {

// What an exchange's negative result means to a caller, said of `server` ("the router"): code 5
// when no reply came in time, else 4. A status of 0 or above is a success.
lvrx::TError transferError(int result, const std::string& server);

}  // namespace krel
