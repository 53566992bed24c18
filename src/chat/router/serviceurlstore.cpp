#include "chat/router/serviceurlstore.h"

#include "chat/db/tdbdomain.h"

namespace lvrx {

std::string ServiceUrlStore::find(const std::string& domain, const std::string& key) {
  std::string url;
  if (serviceUrlCache_.lookup(domain + key, url)) return url;
  const std::lock_guard lock(refillMutex_);
  if (tables_.getSmartDnsUrl(domain, key, url)) serviceUrlCache_.insert(domain + key, url);
  return url;
}

int ServiceUrlStore::version(const std::string& domain) {
  int version = kNoVersion;
  tables_.getDnsVersion(domain, version);
  return version;
}

bool ServiceUrlStore::save(const std::string& domain, int version,
                           const std::map<std::string, std::string>& urls) {
  const std::lock_guard lock(refillMutex_);
  if (!tables_.saveSmartDns(domain, version, urls)) return false;
  for (const auto& [key, url] : urls) serviceUrlCache_.insert(domain + key, url);
  return true;
}

}  // namespace lvrx
