#include "http/httpconfig.h"

#include <algorithm>

#include "tlog/log.h"

namespace krel {

HttpConfig& HttpConfig::getInstance() {
  static auto& instance = *new HttpConfig;
  return instance;
}

std::optional<std::string> HttpConfig::getKrelIp(const std::string& domain) {
  if (domain.empty()) {
    LOG_INFO << "before getKrelIp nullptr name=";
    return std::nullopt;
  }
  const std::lock_guard lock(mutex_);
  const auto entry = domainIps_.find(domain);
  if (entry == domainIps_.end()) {
    LOG_INFO << "end getKrelIp nullptr name=" << domain;
    return std::nullopt;
  }
  return entry->second[picks_++ % entry->second.size()];
}

void HttpConfig::addDomainIp(const std::string& domain, const std::vector<std::string>& addresses) {
  if (domain.empty() || addresses.empty()) {
    LOG_INFO << "addDomainIp domain OR IPList is EMPTY!";
    return;
  }
  LOG_INFO << "before domain:" << domain << " ipLst:" << addresses.size();
  const std::lock_guard lock(mutex_);
  const auto [entry, isNew] = domainIps_.try_emplace(domain, addresses);
  if (isNew) return;
  auto& known = entry->second;
  for (const auto& address : addresses) {
    if (std::ranges::find(known, address) == known.end()) known.push_back(address);
  }
  LOG_INFO << "after domain:" << domain << " ipLst:" << known.size();
}

}  // namespace krel
