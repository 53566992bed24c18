#include <algorithm>

#include "common/files.h"
#include "common/settings.h"
#include "vkm/cfsformat.h"
#include "vkm/keyderivation.h"
#include "vkm/keyinfo.h"
#include "vkm/library.h"
#include "vkm/safefile.h"
#include "vkm/storecondition.h"
#include "vkm/storelist.h"
#include "vkm/storereplacement.h"

namespace vkm {
namespace {

constexpr size_t kMaxBatchSize = 50;

// The code of the damage that a store which opens holds inside, or kOk.
int damageInside(std::string_view buffer, const std::string& uid) {
  KeyInfo unused;
  return readKeyInfo(buffer, storeNameOf(uid), unused);
}

// Writes the user's store, if there is one, to its copy under the new key. A damaged store is
// never rewritten.
int resetStoreKey(const std::string& uid, std::string_view oldKey, std::string_view newKey,
                  StoreReplacement& replacement) {
  vkmlog::log("vkmBatchResetLoginKey uid :", uid);
  if (uid.empty()) return fail(kErrNoStore, "uid is invalid!!");
  const std::string path = storeFilePath(storeNameOf(uid), library().folder);
  // A link that leads nowhere is a damaged store, not a missing one.
  if (!lvrx::entryExists(path)) {
    vkmlog::log("vkmBatchResetLoginKey file is not exist,ignore it, uid:", uid);
    return kOk;
  }
  if (!isValidKeyText(oldKey, _CPwd::LoginKey) || !isValidKeyText(newKey, _CPwd::LoginKey)) {
    return fail(kErrStoreLocked);
  }
  std::string buffer;
  if (const int code = openStoreFile(path, storeKeyOf(oldKey, uid), buffer, kErrWrongLoginKey)) {
    return fail(code);
  }
  if (const int code = damageInside(buffer, uid)) return fail(code, "the store is damaged:", path);
  vkmlog::log("current safe file:", path);
  const bool written = normalTosafe(buffer, replacement.add(path), storeKeyOf(newKey, uid));
  return written ? kOk : fail(kErrWriteFailed);
}

// A listed store that the old key does not open, or that is damaged inside, was out of reach
// before the reset already; it stays as it is rather than block the reset.
int resetListedStoreKey(const std::string& uid, std::string_view oldKey, std::string_view newKey,
                        StoreReplacement& replacement) {
  const std::string path = storeFilePath(storeNameOf(uid), library().folder);
  const auto buffer = readStoreFile(path, storeKeyOf(oldKey, uid));
  if (!buffer || damageInside(*buffer, uid) != kOk) {
    vkmlog::log("vkmBatchResetLoginKey the old key does not open, ignore it, uid:", uid);
    return kOk;
  }
  return resetStoreKey(uid, oldKey, newKey, replacement);
}

int resetStoreKeys(const std::vector<std::string>& uids, const std::vector<std::string>& listed,
                   std::string_view oldKey, std::string_view newKey) {
  StoreReplacement replacement(library().folder);
  for (const std::string& uid : uids) {
    if (const int code = resetStoreKey(uid, oldKey, newKey, replacement)) return code;
  }
  for (const std::string& uid : listed) {
    if (const int code = resetListedStoreKey(uid, oldKey, newKey, replacement)) return code;
  }
  return replacement.commit() ? kOk : fail(kErrWriteFailed);
}

// The stores of the folder's list that `uids` does not name.
std::vector<std::string> otherListedStores(const std::vector<std::string>& uids) {
  std::vector<std::string> others = listedStores(library().folder);
  std::erase_if(others, [&](const std::string& uid) { return std::ranges::count(uids, uid) > 0; });
  return others;
}

}  // namespace

bool vkmBatchResetLoginKey(const std::vector<std::string>& uids, std::string_view oldKey,
                           std::string_view newKey) {
  const std::lock_guard lock(library().mutex);
  if (library().folder.empty()) {
    vkmlog::log("vkmBatchResetLoginKey vkmFolder is NULL!!");
    return false;
  }
  // A new batch would write its copies and journal over those that an unsettled one still needs.
  if (!settleStoreReplacement(library().folder, appStoreKeys())) {
    vkmlog::log("vkmBatchResetLoginKey an earlier reset is not settled");
    fail(kErrWriteFailed);
    return false;
  }
  const std::vector<std::string> listed = otherListedStores(uids);
  if (uids.size() + listed.size() > kMaxBatchSize) {
    vkmlog::log("vkmBatchResetLoginKey file count is too much");
    return false;
  }
  vkmlog::log("vkmBatchResetLoginKey uid count:", uids.size() + listed.size());
  const std::string defaultResetKey = lvrx::settings::kDefaultLoginKey.value();
  const std::string_view adopted = newKey.empty() ? defaultResetKey : std::string_view(newKey);
  if (resetStoreKeys(uids, listed, oldKey, adopted) == kOk) return true;
  vkmlog::log("vkmBatchResetLoginKey failed!!");
  return false;
}

}  // namespace vkm
