#include "vkm/library.h"

#include <atomic>
#include <utility>

#include "common/files.h"
#include "common/text.h"
#include "vkm/storereplacement.h"
#include "vkm/straycopies.h"

namespace vkm {
namespace {

std::atomic<int> lastError{kOk};

}  // namespace

Library& library() {
  static auto& instance = *new Library;
  return instance;
}

int fail(int code) {
  lastError = code;
  return code;
}

int vkmGetLastError() { return lastError; }

int vkmSetFolder(const std::string& folder) {
  const std::lock_guard lock(library().mutex);
  if (folder.empty()) return fail(kErrFolderOrUid, "vkmFolder is NULL!!");
  const std::string path = lvrx::replaceAll(folder, "\\", "/");
  if (!lvrx::createDirectories(path)) return fail(kErrFolderOrUid, "create vkm folder failed!!");
  if (!library().instances.empty()) return fail(kErrFolderInUse, "the folder is exist");
  vkmlog::setVkmLogPath(path);
  vkmlog::log("vkmFolder is :", folder);
  library().folder = path;
  // No store is open yet, so nothing else is writing in the folder.
  settleStoreReplacement(path);
  removeStrayCopies(path);
  return kOk;
}

int vkmSetPasswordCallback(PasswordCallback callback) {
  const std::lock_guard lock(library().mutex);
  if (!callback) return fail(kErrNoPasswordCallback, "callBack is NULL!!");
  library().passwordCallback = std::move(callback);
  return kOk;
}

}  // namespace vkm
