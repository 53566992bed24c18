/*
 * Parses a named file below LVRX_SEED_DIR, and aborts through check() if its text is not valid
 * JSON.
 */
#include "fuzz/engine/seedfile.h"

#include "common/files.h"
#include "common/json.h"
#include "fuzz/support/target.h"

namespace lvrx::fuzz {

Json::Value readSeedFile(std::string_view name) {
  Json::Value content;
  check(parseJson(readFile(joinPath(LVRX_SEED_DIR, name)).value(), content).isSuccess());
  return content;
}

}  // namespace lvrx::fuzz
