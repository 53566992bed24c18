#pragma once

#include <mutex>
#include <optional>
#include <set>

#include "chat/api/iclient.h"
#include "chat/api/ituserconfig.h"

namespace lvrx {

// The user configuration; the contracts are those of `ITUserConfig`. Thread-safe.
class TUserConfig final : public ITUserConfig {
 public:
  // Only remembers `client`, which must outlive the configuration.
  explicit TUserConfig(IClient& client) : client_(client) {}

  bool getConfigValue(const std::string& key, std::string& value,
                      const std::string& module) override;
  bool getConfigs(const std::vector<std::string>& keys, ConfigList& configs,
                  const std::string& module) override;
  bool setConfigValue(const std::string& key, const std::string& value,
                      const std::string& module) override;
  bool setConfigValues(const ConfigList& configs, const std::string& module) override;
  bool deleteConfig(const std::string& key, const std::string& module) override;
  bool deleteConfigs(const std::vector<std::string>& keys, bool inList,
                     const std::string& module) override;

  TError queryNetModule(const std::string& module, ConfigList& configs) override;
  bool isTrustedDomain(const std::string& module, const std::string& domain) override;

 private:
  // What a reply does to its module.
  struct Download {
    bool replacesAll = false;
    std::vector<std::string> removed;
    ConfigList added;
    std::string version;  // Empty leaves the stored one.
  };

  TError queryNetHelper(ConfigList& configs);
  TError queryNetTrustedCommunication(ConfigList& configs);
  TError fetch(const char* listName, const std::string& serviceKey, const std::string& path,
               Json::Value& data);
  // Stores all of it or nothing, and answers the module's entries.
  TError store(const std::string& module, const Download& download, ConfigList& configs);
  std::string storedVersion(const std::string& module);

  IClient& client_;
  std::mutex mutex_;
  std::optional<std::set<std::string>> trustedDomains_;  // Read from the database on first use.
};

}  // namespace lvrx
