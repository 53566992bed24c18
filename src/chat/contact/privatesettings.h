#pragma once

#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include "common/task/taskqueue.h"
#include "common/terror.h"
#include "connect/irequesthost.h"

namespace lvrx {

// Named texts of the own addresses; the contracts are those of `IContactManager`. They live in the
// account row, and changes follow into the cloud one at a time, in the order in which they were
// made. A copy that fails is not repeated. Values are never logged. Thread-safe.
class PrivateSettings {
 public:
  // Only remembers `host`, which must outlive the settings.
  explicit PrivateSettings(IRequestHost& host) : host_(host) {}

  TError upload(const std::string& myQuarid, const std::string& key, const std::string& value);
  TError get(const std::string& myQuarid, const std::string& key, std::string& value);
  TError remove(const std::string& myQuarid, const std::string& key);

 private:
  using Name = std::pair<std::string, std::string>;  // The address in lower case, and the key.

  // Runs `store` now and, when that succeeds, `copy` in the background.
  TError change(const std::string& operation, const std::string& myQuarid, const std::string& key,
                const std::function<bool()>& store, std::function<TError()> copy);
  TError syncFromCloud(const std::string& myQuarid, const std::string& key, std::string& value);

  IRequestHost& host_;
  std::mutex mutex_;  // Held while a value is stored, and guards `uncopied_`.
  std::multiset<Name> uncopied_;
  TaskQueue copies_{1, "PrivateSettingsCopy"};
};

}  // namespace lvrx
