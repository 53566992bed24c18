#include "vkm/storereplacement.h"

#include <map>
#include <utility>

#include "common/files.h"
#include "vkm/vkmlog.h"

namespace vkm {
namespace {

std::string copyPathOf(const std::string& storePath) { return storePath + ".bak"; }

void putBack(const std::map<std::string, std::string>& oldContents) {
  for (const auto& [path, content] : oldContents) {
    if (!lvrx::writeFileAtomically(path, content)) vkmlog::log("cannot put back the store ", path);
  }
}

}  // namespace

StoreReplacement::~StoreReplacement() {
  for (const std::string& path : storePaths_) lvrx::removeFile(copyPathOf(path));
}

std::string StoreReplacement::add(const std::string& storePath) {
  storePaths_.insert(storePath);
  return copyPathOf(storePath);
}

bool StoreReplacement::commit() {
  std::map<std::string, std::string> replaced;
  for (const std::string& path : storePaths_) {
    auto oldContent = lvrx::readFile(path);
    if (!oldContent || !lvrx::replaceFile(copyPathOf(path), path)) {
      putBack(replaced);
      return false;
    }
    lvrx::syncDirectoryOf(path);
    replaced.emplace(path, std::move(*oldContent));
  }
  return true;
}

}  // namespace vkm
