#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "chat/api/iclient.h"

namespace lvrx {

// Each account's groups on other gateways than its own. They are stored as a private setting: a
// JSON object with an array of session ids for each gateway. Thread-safe; may block on the network.
class PollingDomains {
 public:
  // Where the setting is kept. `load` answers "" when there is none.
  struct Store {
    std::function<std::string(const std::string& account)> load;
    std::function<TError(const std::string& account, const std::string& text)> save;
  };

  explicit PollingDomains(Store store) : store_(std::move(store)) {}

  // The change is kept for this run even when storing it fails.
  TError updatePollingGroups(const std::string& quarid, bool add, const PollingGroups& changes);

  // Reads the setting again and answers the gateways at which it lists a session of the account.
  std::vector<std::string> reloadPollingDomains(const std::string& quarid);

 private:
  const Store store_;
  std::mutex mutex_;  // Held while the setting is read or written, so that the last change wins.
  std::map<std::string, PollingGroups> pollingGroups_;
};

}  // namespace lvrx
