#pragma once

#include <cstdint>
#include <span>

#include "platform/crash.h"

namespace lvrx::platform {

// Must have run, outside any signal handler, before walkCallStack().
void prepareCallStackWalk();

// The frames that a signal interrupted, innermost first; `handlerReturn` is the return address of
// its handler. Does not allocate from the heap. The result lies in static storage, so only one
// thread may call this.
std::span<const CrashFrame> walkCallStack(const void* handlerReturn);

}  // namespace lvrx::platform
