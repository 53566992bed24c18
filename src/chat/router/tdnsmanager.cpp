// The services of an address.

#include "chat/router/tdnsmanager.h"

#include "chat/db/tdbdomain.h"
#include "chat/model/quarid.h"

namespace lvrx {

TDnsManager::TDnsManager(const ClientConfig& config, DomainTables& tables,
                         DetailFetcher fetchDetail)
    : config_(config), tables_(tables), fetchDetail_(std::move(fetchDetail)), store_(tables) {}

std::string TDnsManager::getQuaridServiceUrl(const std::string& address, const std::string& key,
                                             bool localOnly) {
  std::string domain = getDomainOfQuarid(address);
  if (domain.empty() && !localOnly && fetchDetail_(address)) domain = getDomainOfQuarid(address);
  return getDomainServiceUrl(domain, key, /*allowLoad=*/true);
}

std::string TDnsManager::getQuaridServiceUrlByHosts(const std::string& address,
                                                    const std::string& key) {
  std::string domain = getDomainOfQuarid(address);
  if (domain.empty()) {
    std::vector<std::string> hosts;
    getHostsOfQuaridFromServer(address, hosts);
    if (!hosts.empty()) domain = hosts.front();
  }
  return getDomainServiceUrl(domain, key, /*allowLoad=*/true);
}

std::string TDnsManager::getCachedQuaridServiceUrl(const std::string& address,
                                                   const std::string& key) {
  return getDomainServiceUrl(getDomainOfQuarid(address), key, /*allowLoad=*/false);
}

std::string TDnsManager::getDomainServiceUrl(const std::string& domain, const std::string& key,
                                             bool allowLoad) {
  if (domain.empty()) return {};
  std::string url = store_.find(domain, key);
  if (!url.empty() || !allowLoad) return url;
  loadDomain(domain);
  return store_.find(domain, key);
}

TError TDnsManager::loadDomain(const std::string& domain) {
  std::unique_lock lock(mutex_);
  TDNSLoader& loader = loaders_.try_emplace(domain, domain, store_).first->second;
  lock.unlock();  // Loaders are never removed.
  return loader.load();
}

std::string TDnsManager::getDomainOfQuarid(const std::string& address) {
  QuaridPtr record;
  return tables_.getLvrxDns(address, record) ? record->domain : "";
}

void TDnsManager::saveQuaridDns(const std::string& address, const QuaridPtr& record) {
  tables_.saveLvrxDns(address, record);
}

}  // namespace lvrx
