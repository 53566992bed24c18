/*
 * Puts the source folder, fixed at compile time, before a path.
 */
#include "support/sourcepath.h"

namespace lvrx::test {

std::string sourcePath(std::string_view relative) {
  return std::string(LVRX_SOURCE_DIR "/").append(relative);
}

}  // namespace lvrx::test
