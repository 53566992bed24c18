#pragma once

#include "adapterbiz/cactioncommandparse.h"

namespace lvrx {

// All of the engine's command handlers.
CommandHandlers makeCommandHandlers();

}  // namespace lvrx
