#pragma once

#include "adapterbiz/eventposter.h"

namespace lvrx {

// Gives the client and its managers the listeners that turn their reports into events.
void registerListeners(EventPoster events);

}  // namespace lvrx
