#include "common/files.h"
#include "common/settings.h"
#include "vkm/cfsformat.h"
#include "vkm/keyderivation.h"
#include "vkm/library.h"
#include "vkm/safefile.h"
#include "vkm/storereplacement.h"

namespace vkm {
namespace {

constexpr size_t kMaxBatchSize = 50;

// Writes the user's store, if there is one, to its copy under the new key.
int resetStoreKey(const std::string& uid, std::string_view oldKey, std::string_view newKey,
                  StoreReplacement& replacement) {
  vkmlog::log("vkmBatchResetLoginKey uid :", uid);
  if (uid.empty()) return fail(kErrNoStore, "uid is invalid!!");
  const std::string path = storeFilePath(storeNameOf(uid), library().folder);
  if (!lvrx::fileExists(path)) {
    vkmlog::log("vkmBatchResetLoginKey file is not exist,ignore it, uid:", uid);
    return kOk;
  }
  if (!isValidKeyText(oldKey, _CPwd::LoginKey) || !isValidKeyText(newKey, _CPwd::LoginKey)) {
    return fail(kErrStoreLocked);
  }
  const auto buffer = readStoreFile(path, storeKeyOf(oldKey, uid));
  if (!buffer) return fail(kErrWrongLoginKey);
  vkmlog::log("current safe file:", path);
  const bool written = normalTosafe(*buffer, replacement.add(path), storeKeyOf(newKey, uid));
  return written ? kOk : fail(kErrWriteFailed);
}

int resetStoreKeys(const std::vector<std::string>& uids, std::string_view oldKey,
                   std::string_view newKey) {
  StoreReplacement replacement;
  for (const std::string& uid : uids) {
    if (const int code = resetStoreKey(uid, oldKey, newKey, replacement)) return code;
  }
  return replacement.commit() ? kOk : fail(kErrWriteFailed);
}

}  // namespace

bool vkmBatchResetLoginKey(const std::vector<std::string>& uids, std::string_view oldKey,
                           std::string_view newKey) {
  const std::lock_guard lock(library().mutex);
  if (uids.size() > kMaxBatchSize) {
    vkmlog::log("vkmBatchResetLoginKey file count is too much");
    return false;
  }
  vkmlog::log("vkmBatchResetLoginKey uid count:", uids.size());
  if (library().folder.empty()) {
    vkmlog::log("vkmBatchResetLoginKey vkmFolder is NULL!!");
    return false;
  }
  const std::string defaultResetKey = lvrx::settings::kDefaultLoginKey.value();
  if (resetStoreKeys(uids, oldKey, newKey.empty() ? defaultResetKey : newKey) == kOk) return true;
  vkmlog::log("vkmBatchResetLoginKey failed!!");
  return false;
}

}  // namespace vkm
