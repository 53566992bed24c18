#pragma once

#include <fnmatch.h>

#include <string>

namespace lvrx::platform {

// Matches a file name against a pattern with "*" and "?", ignoring letter case.
inline bool matchesWildcard(const std::string& pattern, const std::string& name) {
  return fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD | FNM_NOESCAPE) == 0;
}

}  // namespace lvrx::platform
