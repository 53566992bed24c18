#pragma once

#include <string>
#include <vector>

namespace lvrx {

struct CClipboardFiles {
  // The paths of the local files that the user has copied; empty when there are none.
  static std::vector<std::string> GetFileList();
};

}  // namespace lvrx
