#pragma once

#include <mutex>
#include <stdexcept>
#include <string>

#include "support/tempdir.h"
#include "vkm/cfsformat.h"
#include "vkm/library.h"

namespace lvrx::test {

// Points the security library at a fresh folder and answers its password requests, so that
// vkm::initVKMSDK works. One at a time.
class KeyStoreFolder : public TempDir {
 public:
  KeyStoreFolder() {
    forgetOpenStores();
    if (vkm::vkmSetFolder(path()) != vkm::kOk) throw std::runtime_error("no key-store folder");
    vkm::vkmSetPasswordCallback(
        [this](const std::string&, int64_t challenge, std::string& key, vkm::_CPwd kind) {
          key = kind == vkm::_CPwd::LoginKey ? loginKey : backupKey;
          return challenge;
        });
  }

  ~KeyStoreFolder() {
    forgetOpenStores();
    const std::lock_guard lock(vkm::library().mutex);
    vkm::library().passwordCallback = nullptr;
  }

  // As a restart would: the files stay, and the next request reads them again.
  static void forgetOpenStores() {
    const std::lock_guard lock(vkm::library().mutex);
    vkm::library().instances.clear();
  }

  std::string storePath(const std::string& uid) const {
    return vkm::storeFilePath(vkm::storeNameOf(uid), path());
  }

  // The public key of `uid`, whose store is created if need be; "" if it does not open.
  static std::string publicKeyOf(const std::string& uid, int keyType = vkm::kKeyTypeP521) {
    std::string key;
    std::string createdTime;
    if (const auto store = vkm::initVKMSDK(uid, keyType)) store->vkmGetPublicKey(key, createdTime);
    return key;
  }

  std::string loginKey = "login-key-of-the-test";
  std::string backupKey = "backup-key-of-the-test";
};

}  // namespace lvrx::test
