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
#include "http/logmask.h"
#include "http/synchttpmanager.h"
#include "http/transfererror.h"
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

// Code 0 with the hosts, code 5 when no reply came in time, and code 4 for any other failure.
TError fetchHosts(const std::string& serviceUrl, const std::string& mailDomain, Hosts& hosts) {
  std::string body;
  const int status =
      fetchRouterDocument(serviceUrl + "/domains/" + urlEncode(mailDomain) + "/hosts", body);
  LOG_INFO << "DNSManager getHostsOfQuaridFromServer response:" << krel::loggableReply(body);
  if (status < 0) return krel::transferError(status, "the hosts service");
  std::optional<Hosts> read = readHostsReply(status, parseJsonOrNull(body));
  if (!read) return {kErrHttp, "the hosts service's reply cannot be read"};
  hosts = std::move(*read);
  return {};
}

}  // namespace

TError TDnsManager::getHostsOfQuaridFromServer(const std::string& address, Hosts& hosts) {
  const std::string mailDomain = addressDomain(address);
  std::unique_lock lock(mutex_);
  if (!hostsCache_.contains(mailDomain)) {
    lock.unlock();
    Hosts fetched;
    if (TError failed = fetchHosts(config_.getLvrxDnsUrl(), mailDomain, fetched);
        !failed.isSuccess()) {
      return failed;
    }
    lock.lock();
    hostsCache_[mailDomain] = std::move(fetched);
  }
  std::ranges::copy(hostsCache_.at(mailDomain), std::back_inserter(hosts));
  return {};
}

}  // namespace lvrx
