#pragma once

#include <string>

#include "chat/model/fwd.h"

namespace lvrx {

// One entry of a module of the user configuration.
struct TConfig {
  std::string iKey;
  std::string iValue;
};

}  // namespace lvrx
