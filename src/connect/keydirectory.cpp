#include "connect/keydirectory.h"

#include <mutex>

#include "vkm/vkmsdk.h"

namespace lvrx {
namespace {

struct Installed {
  std::mutex mutex;
  std::shared_ptr<IKeyDirectory> directory;
};

// Never destroyed: sessions go on using it while the process exits.
Installed& installed() {
  static auto* const instance = new Installed;
  return *instance;
}

std::shared_ptr<IKeyDirectory> keyDirectory() {
  std::lock_guard lock(installed().mutex);
  return installed().directory;
}

}  // namespace

void setKeyDirectory(std::shared_ptr<IKeyDirectory> directory) {
  std::lock_guard lock(installed().mutex);
  installed().directory.swap(directory);
}

int currentEncryptMethod() {
  const auto directory = keyDirectory();
  return directory ? directory->getEncryptMethod() : vkm::kKeyTypeP521;
}

bool lookupDisplayName(const std::string& owner, const std::string& address, std::string& publicKey,
                       std::string& name) {
  const auto directory = keyDirectory();
  if (!directory) return false;

  if (owner.empty()) {
    if (const auto key = directory->findOwnKey(address); key && !key->empty()) {
      publicKey = *key;
      return true;
    }
  } else if (const auto contact = directory->findContact(address, owner);
             contact && !contact->publicKey.empty()) {
    name = contact->name;
    publicKey = contact->publicKey;
    return true;
  }

  const auto published = directory->fetchPublishedKey(address);
  if (published) publicKey = *published;
  return published.has_value();
}

}  // namespace lvrx
