// Hands out the one instance of each user id.
#include <string>

#include "common/files.h"
#include "common/setaside.h"
#include "vkm/cfsformat.h"
#include "vkm/library.h"
#include "vkm/storecondition.h"
#include "vkm/storelist.h"
#include "vkm/storereplacement.h"
#include "vkm/vkst.h"

namespace vkm {
namespace {

constexpr size_t kMaxUidSize = 128;
constexpr size_t kMaxDescriptionSize = 63;

// Whether the login key opens none of the other stores that the folder lists, although one of
// them is whole.
bool otherStoresRefuseLoginKey(const std::string& folder, const std::string& uid) {
  bool refused = false;
  for (const std::string& other : listedStores(folder)) {
    const vkst store(other, folder);
    std::string key;
    std::string buffer;
    if (other == uid || store.getSafeCode(key, _CPwd::LoginKey) != kOk) continue;
    switch (examineStoreFile(store.path(), key, buffer)) {
      case StoreCondition::Opens:
        return false;
      case StoreCondition::WrongKey:
        refused = true;
        break;
      case StoreCondition::Damaged:
        break;
    }
  }
  return refused;
}

// A spare store holds no account's key, so a damaged one is kept aside and a new one takes its
// place, unless the login key is wrong as well: a store made under it would then refuse the
// right one.
int setAsideDamagedStore(const vkst& store, const std::string& uid) {
  const std::string& folder = library().folder;
  if (otherStoresRefuseLoginKey(folder, uid)) return kErrStoreLocked;
  const lvrx::SetAside aside = lvrx::setAsideAsDamaged(store.path());
  if (!aside) return kErrBadStore;
  lvrx::syncDirectoryOf(store.path());
  vkmlog::log("the store of ", uid, " is damaged; it is ", aside.describe(), ", and replaced");
  return kOk;
}

// Without `ifMissing`, a store that is not on disk is an error.
int openInstance(const std::string& uid, const std::optional<NewStore>& ifMissing,
                 std::shared_ptr<vkst>& instance) {
  const std::string& folder = library().folder;
  if (!lvrx::fileExists(folder)) return fail(kErrFolderOrUid, "folder is not exist:", folder);
  auto store = std::make_shared<vkst>(uid, folder);
  const bool onDisk = lvrx::entryExists(store->path());
  if (!onDisk && !ifMissing) return fail(kErrNoStore);

  std::string key;
  if (const int code = store->getSafeCode(key, _CPwd::LoginKey)) {
    return fail(kErrStoreLocked, "get login key failed!!, errCode: ", code);
  }
  int code = store->vkmOpenCFS(key, onDisk ? std::nullopt : ifMissing);
  // A reset of the login key that could not be settled leaves stores under either key, so a key
  // that does not open one is not known to be wrong: the app must not offer to wipe the folder.
  if (code == kErrStoreLocked && unfinishedStoreReplacement(folder)) {
    return fail(kErrWriteFailed, "the store of ", uid, " waits for a key reset to be settled");
  }
  if (isDamagedStoreCode(code) && ifMissing && ifMissing->spare) {
    code = setAsideDamagedStore(*store, uid);
    if (code == kOk) code = store->vkmOpenCFS(key, ifMissing);
  }
  if (code != kOk) return fail(code, "open cfs failed!!, errCode: ", code);
  listStore(folder, uid);
  instance = std::move(store);
  return kOk;
}

std::shared_ptr<IVKMSDK> obtain(const std::string& uid, const std::optional<NewStore>& ifMissing) {
  const std::lock_guard lock(library().mutex);
  if (library().folder.empty() || uid.empty() || uid.size() > kMaxUidSize) {
    fail(kErrFolderOrUid, "uid is invalid or vkm folder is invalid!!");
    return nullptr;
  }
  auto& instances = library().instances;
  if (const auto open = instances.find(uid); open != instances.end()) return open->second;

  std::shared_ptr<vkst> instance;
  if (openInstance(uid, ifMissing, instance) == kOk) instances.emplace(uid, instance);
  return instance;
}

}  // namespace

std::shared_ptr<IVKMSDK> initVKMSDK(const std::string& uid, int keyType,
                                    const std::string& description) {
  if (description.size() > kMaxDescriptionSize) {
    fail(kErrBadParameter, "description is too long!!");
    return nullptr;
  }
  return obtain(uid, NewStore{keyType, description, uid == vkmPublicUid()});
}

std::shared_ptr<IVKMSDK> initSpareVKMSDK(const std::string& uid, int keyType) {
  return obtain(uid, NewStore{keyType, {}, /*spare=*/true});
}

std::shared_ptr<IVKMSDK> findVKMSDK(const std::string& uid) { return obtain(uid, std::nullopt); }

int vkmRestoreDamagedCFS(const std::string& uid, const std::string& backupPath) {
  const std::lock_guard lock(library().mutex);
  if (library().folder.empty() || uid.empty() || uid.size() > kMaxUidSize) {
    return fail(kErrFolderOrUid, "uid is invalid or vkm folder is invalid!!");
  }
  if (library().instances.contains(uid)) return fail(kErrNoStore, "the store is open:", uid);
  return vkst(uid, library().folder).restoreOverDamagedStore(backupPath);
}

int vkmGetBackupPublicKey(const std::string& uid, const std::string& backupPath,
                          std::string& publicKey) {
  const std::lock_guard lock(library().mutex);
  if (library().folder.empty() || uid.empty() || uid.size() > kMaxUidSize) {
    return fail(kErrFolderOrUid, "uid is invalid or vkm folder is invalid!!");
  }
  return vkst(uid, library().folder).readBackupPublicKey(backupPath, publicKey);
}

void releaseVKMSDK(const std::string& uid) {
  const std::lock_guard lock(library().mutex);
  if (uid.empty()) {
    library().instances.erase(vkmPublicUid());
  } else if (const auto released = library().instances.extract(uid)) {
    released.mapped()->removeCFS();
    unlistStore(library().folder, uid);
  }
}

std::string vkmPublicUid() { return "---zgh--zhyejiofyall--ocn---"; }

}  // namespace vkm
