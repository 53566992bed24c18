#include "adapterbiz/transfertasks.h"

#include <map>
#include <mutex>
#include <vector>

#include "business/upload/tfilenetmanager.h"

namespace lvrx {
namespace {

struct TransferTask {
  std::string address;
  std::string extra;
};

struct Registry {
  std::mutex mutex;
  std::map<std::string, TransferTask> tasks;
};

// Never destroyed: transfers may still end while the process exits.
Registry& registry() {
  static Registry& instance = *new Registry;
  return instance;
}

std::vector<std::string> identifiersOf(const std::string& address) {
  std::lock_guard lock(registry().mutex);
  std::vector<std::string> identifiers;
  for (const auto& [identifier, task] : registry().tasks) {
    if (task.address == address) identifiers.push_back(identifier);
  }
  return identifiers;
}

}  // namespace

void addTransferTask(const std::string& address, const std::string& identifier,
                     const std::string& extra) {
  std::lock_guard lock(registry().mutex);
  registry().tasks[identifier] = {address, extra};
}

bool removeTransferTask(const std::string& identifier) {
  std::lock_guard lock(registry().mutex);
  return registry().tasks.erase(identifier) > 0;
}

std::string getTransferTaskExtra(const std::string& identifier) {
  std::lock_guard lock(registry().mutex);
  const auto found = registry().tasks.find(identifier);
  return found == registry().tasks.end() ? std::string() : found->second.extra;
}

// Cancels without the lock, which the callbacks of a transfer that is just ending take.
bool cancelTransferTasksOf(const std::string& address) {
  const std::vector<std::string> identifiers = identifiersOf(address);
  for (const std::string& identifier : identifiers) {
    TFileNetManager::getInstance().cancelFile(identifier);
    removeTransferTask(identifier);
  }
  return !identifiers.empty();
}

}  // namespace lvrx
