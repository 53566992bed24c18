#pragma once

#include <string>
#include <vector>

#include "chat/model/fwd.h"
#include "common/terror.h"

namespace lvrx {

// The modules that are downloaded from the service.
inline constexpr char kModuleHelperRelation[] = "HELPER_RELATION";
inline constexpr char kModuleTrustedCommunication[] = "TRUSTED_COMMUNICATION";

// Stored key/value settings, grouped in modules and shared by all accounts.
class ITUserConfig {
 public:
  virtual ~ITUserConfig() = default;

  // False when there is no such entry.
  virtual bool getConfigValue(const std::string& key, std::string& value,
                              const std::string& module) = 0;
  // Appends the entries of `keys`; with no keys, all of the module's but its version.
  virtual bool getConfigs(const std::vector<std::string>& keys, ConfigList& configs,
                          const std::string& module) = 0;

  virtual bool setConfigValue(const std::string& key, const std::string& value,
                              const std::string& module) = 0;
  virtual bool setConfigValues(const ConfigList& configs, const std::string& module) = 0;

  virtual bool deleteConfig(const std::string& key, const std::string& module) = 0;
  // Deletes the entries whose key is in `keys` or, without `inList`, those whose key is not.
  virtual bool deleteConfigs(const std::vector<std::string>& keys, bool inList,
                             const std::string& module) = 0;

  // Brings a downloaded module up to date and answers its entries. Blocks on the service.
  virtual TError queryNetModule(const std::string& module, ConfigList& configs) = 0;
  // Whether the stored trusted-communication list names `domain`; false for any other module.
  virtual bool isTrustedDomain(const std::string& module, const std::string& domain) = 0;
};

}  // namespace lvrx
