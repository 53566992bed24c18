#pragma once

#include <compare>
#include <string>

namespace tlog {

// Where FATAL lines go; an empty path stands for no file.
struct CrashTargets {
  auto operator<=>(const CrashTargets&) const = default;

  std::string ownFile;
  std::string mainFile;
  bool console = false;
  bool color = false;
};

// From now on a hardware fault writes its call stack and the memory figures to `targets`. It writes
// them itself: the logger's thread and mutex cannot be relied on by then.
void registerCrashHandler(CrashTargets targets);

}  // namespace tlog
