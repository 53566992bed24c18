#pragma once

#include <string>

namespace lvrx {

// From now on a hardware fault leaves "crash_DATE_TIME.dmp" in `folder` before the process dies: a
// text of the signal, the address and the stack, and none of the process's memory. A later call
// replaces the folder.
void installCrashHandler(const std::string& folder);

}  // namespace lvrx
