/*
 * Holds the state that all stores of the process share and lets the app set the folder and the
 * password callback. Both setters take the library's mutex; the last error lives outside it, so it
 * can be read while another call holds the lock. The setters leave the last error alone when they
 * succeed.
 */
#include "vkm/library.h"

#include <atomic>
#include <utility>

#include "common/files.h"
#include "common/text.h"
#include "vkm/storelist.h"
#include "vkm/storereplacement.h"
#include "vkm/straycopies.h"
#include "vkm/vkst.h"

namespace vkm {
namespace {

std::atomic<int> lastError{kOk};

}  // namespace

// The returned function looks up the folder when it is called, not when it is made, and takes no
// lock: run it with the library's mutex held. It gives nothing both for a file that no listed
// store owns and for a store whose login key cannot be had.
StoreKeyOf appStoreKeys() {
  return [](const std::string& storeFileName) -> std::optional<std::string> {
    const std::string& folder = library().folder;
    for (const std::string& uid : listedStores(folder)) {
      const vkst store(uid, folder);
      std::string key;
      if (lvrx::fileNameOf(store.path()) == storeFileName) {
        if (store.getSafeCode(key, _CPwd::LoginKey) != kOk) return std::nullopt;
        return key;
      }
    }
    return std::nullopt;
  };
}

Library& library() {
  // The static is a reference to a heap object, so no destructor runs at exit and late threads can
  // still use the mutex.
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
  // Must be set before the settling below, because the function from appStoreKeys reads it to find
  // the stores.
  library().folder = path;
  // No store is open yet, so nothing else is writing in the folder.
  settleStoreReplacement(path, appStoreKeys());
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
