// The hosts service. A domain without hosts is sent unencrypted e-mail, so no failure and no
// doubtful reply may read as "no hosts".

#include <algorithm>
#include <optional>

#include "chat/model/clientconfig.h"
#include "chat/router/routerdocument.h"
#include "chat/router/tdnsmanager.h"
#include "common/encoding.h"
#include "common/ids.h"
#include "common/json.h"
#include "http/synchttpmanager.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

using Hosts = std::vector<std::string>;

constexpr int kNotFound = 404;

std::optional<Hosts> readHostsReply(int status, const Json::Value& reply) {
  const int code = checkRouterReply(reply).code;
  // Only the reply's own code counts: a bare HTTP 404 may come from a proxy or a wrong URL.
  if (code == kNotFound && (status == krel::kHttpOk || status == kNotFound)) return Hosts{};
  if (code != kOk || status != krel::kHttpOk) return std::nullopt;

  const Json::Value& hosts = member(member(reply, "data"), "hosts");
  const bool isList = (hosts.isNull() || hosts.isArray()) &&
                      std::all_of(hosts.begin(), hosts.end(), std::mem_fn(&Json::Value::isString));
  if (!isList) return std::nullopt;
  return stringsOf(hosts);
}

std::optional<Hosts> fetchHosts(const std::string& serviceUrl, const std::string& mailDomain) {
  std::string body;
  const int status = krel::SyncHttpManagerImpl::getInstance().execute(
      serviceUrl + "/domains/" + urlEncode(mailDomain) + "/hosts", krel::HttpMethod::Get, {}, {},
      body, krel::kDefaultTimeoutSeconds);
  LOG_INFO << "DNSManager getHostsOfQuaridFromServer response:" << body;
  return readHostsReply(status, parseJsonOrNull(body));
}

}  // namespace

TError TDnsManager::getHostsOfQuaridFromServer(const std::string& address, Hosts& hosts) {
  const std::string mailDomain = addressDomain(address);
  std::unique_lock lock(mutex_);
  if (!hostsCache_.contains(mailDomain)) {
    lock.unlock();
    std::optional<Hosts> fetched = fetchHosts(config_.getLvrxDnsUrl(), mailDomain);
    if (!fetched) return {kErrHttp, ""};
    lock.lock();
    hostsCache_[mailDomain] = std::move(*fetched);
  }
  std::ranges::copy(hostsCache_.at(mailDomain), std::back_inserter(hosts));
  return {};
}

}  // namespace lvrx
