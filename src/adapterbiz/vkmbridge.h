#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vkm/vkmsdk.h"

// The host's side of the security library, which keeps no key that opens a store and asks for one
// whenever it needs it. The keys are held in memory only. Thread-safe.
namespace lvrx {

// The store that belongs to no account. Opening it at start-up proves the login key.
inline constexpr char kHostStoreName[] = "hvkm";

void setLoginKey(std::string key);

// The key that protects the backups of one store.
void setStoreKey(const std::string& storeName, std::string key);

// A vkm::PasswordCallback. The backup key of an unknown store is empty.
int64_t vkmPasswordCallback(std::string storeName, int64_t challenge, std::string& key,
                            vkm::_CPwd kind);

// Changes the login key of the host store, the shared public store and the accounts' stores, for
// all of them or none. An empty `newKey` means the default login key.
bool resetStoreKeys(const std::vector<std::string>& accounts, const std::string& oldKey,
                    const std::string& newKey);

// The name and the public key of the shared public store; the key is empty on failure.
std::string getVkmCommonUid();
std::string getVkmCommonKey();

// The code of a key-store operation that has just failed. Never 0, which the security library
// leaves standing after some of its failures.
int lastKeyStoreError();

// Whether the folder holds a key store.
bool isVkmInitialized(const std::string& folder);

}  // namespace lvrx
