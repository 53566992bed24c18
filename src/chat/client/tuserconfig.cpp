#include "chat/client/tuserconfig.h"

#include "chat/db/tdbimpl.h"
#include "chat/model/tconfig.h"
#include "common/json.h"

namespace lvrx {

bool TUserConfig::getConfigValue(const std::string& key, std::string& value,
                                 const std::string& module) {
  return LVRXDBImpl::getInstance().getConfigValue(key, value, module);
}

bool TUserConfig::getConfigs(const std::vector<std::string>& keys, ConfigList& configs,
                             const std::string& module) {
  return LVRXDBImpl::getInstance().getConfigs(keys, configs, module);
}

bool TUserConfig::setConfigValue(const std::string& key, const std::string& value,
                                 const std::string& module) {
  return LVRXDBImpl::getInstance().setConfigValue(key, value, module);
}

bool TUserConfig::setConfigValues(const ConfigList& configs, const std::string& module) {
  return LVRXDBImpl::getInstance().setConfigValues(configs, module);
}

bool TUserConfig::deleteConfig(const std::string& key, const std::string& module) {
  return LVRXDBImpl::getInstance().deleteConfig(key, module);
}

bool TUserConfig::deleteConfigs(const std::vector<std::string>& keys, bool inList,
                                const std::string& module) {
  return LVRXDBImpl::getInstance().deleteConfigs(keys, inList, module);
}

bool TUserConfig::isTrustedDomain(const std::string& module, const std::string& domain) {
  if (module != kModuleTrustedCommunication || domain.empty()) return false;
  const std::lock_guard lock(mutex_);
  if (!trustedDomains_) {
    ConfigList entries;
    if (!getConfigs({}, entries, module)) return false;
    trustedDomains_.emplace();
    for (const ConfigPtr& entry : entries) {
      trustedDomains_->insert(readString(parseJsonOrNull(entry->iValue), "domain"));
    }
  }
  return trustedDomains_->contains(domain);
}

}  // namespace lvrx
