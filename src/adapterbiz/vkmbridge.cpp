#include "adapterbiz/vkmbridge.h"

#include <map>
#include <mutex>

#include "adapterbiz/filehelpers.h"
#include "common/settings.h"
#include "common/terror.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

struct Keys {
  std::mutex mutex;
  std::string login;
  std::map<std::string, std::string> byStore;
};

// Never destroyed: workers may still open a store while the process exits.
Keys& keys() {
  static Keys& instance = *new Keys;
  return instance;
}

}  // namespace

void setLoginKey(std::string key) {
  std::lock_guard lock(keys().mutex);
  keys().login = std::move(key);
}

void setStoreKey(const std::string& storeName, std::string key) {
  std::lock_guard lock(keys().mutex);
  keys().byStore[storeName] = std::move(key);
}

int64_t vkmPasswordCallback(std::string storeName, int64_t challenge, std::string& key,
                            vkm::_CPwd kind) {
  std::lock_guard lock(keys().mutex);
  key = kind == vkm::_CPwd::LoginKey ? keys().login : keys().byStore[storeName];
  return challenge;
}

bool resetStoreKeys(const std::vector<std::string>& accounts, const std::string& oldKey,
                    const std::string& newKey) {
  std::vector<std::string> stores{kHostStoreName};
  stores.insert(stores.end(), accounts.begin(), accounts.end());
  stores.push_back(getVkmCommonUid());
  if (!vkm::vkmBatchResetLoginKey(stores, oldKey, newKey)) return false;

  setLoginKey(newKey.empty() ? settings::kDefaultLoginKey.value() : newKey);
  for (const std::string& store : stores) setStoreKey(store, newKey);
  return true;
}

std::string getVkmCommonUid() { return vkm::vkmPublicUid(); }

std::string getVkmCommonKey() {
  std::string publicKey;
  std::string createdTime;
  if (const auto store = vkm::initVKMSDK(getVkmCommonUid(), vkm::kKeyTypeP521)) {
    store->vkmGetPublicKey(publicKey, createdTime);
  }
  return publicKey;
}

int lastKeyStoreError() {
  const int error = vkm::vkmGetLastError();
  return error == kOk ? kErrFailed : error;
}

bool isVkmInitialized(const std::string& folder) {
  std::vector<std::string> stores;
  findFiles(folder, "*.cfs", stores, false);
  LOG_INFO << "isTabInited, vkmPath=" << folder;
  for (const std::string& store : stores) LOG_INFO << store;
  return !stores.empty();
}

}  // namespace lvrx
