// Hands out the one instance of each user id.
#include "common/files.h"
#include "vkm/library.h"
#include "vkm/storelist.h"
#include "vkm/vkst.h"

namespace vkm {
namespace {

constexpr size_t kMaxUidSize = 128;
constexpr size_t kMaxDescriptionSize = 63;

// Without `ifMissing`, a store that is not on disk is an error.
int openInstance(const std::string& uid, const std::optional<NewStore>& ifMissing,
                 std::shared_ptr<vkst>& instance) {
  const std::string& folder = library().folder;
  if (!lvrx::fileExists(folder)) return fail(kErrFolderOrUid, "folder is not exist:", folder);
  auto store = std::make_shared<vkst>(uid, folder);
  const bool onDisk = lvrx::fileExists(store->path());
  if (!onDisk && !ifMissing) return fail(kErrNoStore);

  std::string key;
  if (const int code = store->getSafeCode(key, _CPwd::LoginKey)) {
    return fail(kErrStoreLocked, "get login key failed!!, errCode: ", code);
  }
  if (const int code = store->vkmOpenCFS(key, onDisk ? std::nullopt : ifMissing)) {
    return fail(code, "open cfs failed!!, errCode: ", code);
  }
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
  return obtain(uid, NewStore{keyType, description});
}

std::shared_ptr<IVKMSDK> findVKMSDK(const std::string& uid) { return obtain(uid, std::nullopt); }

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
