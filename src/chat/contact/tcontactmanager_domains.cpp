// The lists of public and of organisations' domains.

#include <algorithm>

#include "chat/codec/commalist.h"
#include "chat/codec/gatewayrequest.h"
#include "chat/codec/httprequest.h"
#include "chat/codec/strictreader.h"
#include "chat/contact/contactreply.h"
#include "chat/contact/tcontactmanager.h"
#include "chat/db/tdbimpl.h"
#include "chat/model/clientconfig.h"
#include "chat/router/tdnsmanager.h"
#include "common/ids.h"
#include "common/settings.h"
#include "http/logmask.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

constexpr int kDomainAvailable = 1;

// A text without "@" is taken for a domain itself.
std::string domainOf(const std::string& address) {
  return contains(address, "@") ? addressDomain(address) : address;
}

TError readDomains(const Json::Value& items, DomainList& domains) {
  StrictReader read;
  for (const Json::Value& item : items) {
    domains.push_back(std::make_shared<TDomain>(TDomain{
        .domain = read.text(item, "domain"),
        .contactSource = read.text(item, "contactResource"),
        .defaultCardUrl = read.text(item, "defaultCardUrl"),
        .contactWebSource = read.text(item, "contactWebResource"),
        .friendlyDomain = read.text(item, "friendlyDomain"),
        .activationMode = ActivationMode{read.number(item, "activationMode")},
        .status = read.number(item, "status"),
    }));
  }
  return read.error();
}

HttpReply requestDomains(const std::string& url, const std::string& quarid) {
  if (quarid.empty()) return httpGet(url);
  const std::string names = writeCompactJson(toJsonArray(std::vector{domainOf(quarid)}));
  return httpPost(url, {"Accept: application/json", "Content-type: application/json;charset=UTF-8"},
                  names);
}

// The domain service's success is code 0.
TError readDomainReply(const std::string& text, bool isCommonList, DomainList& domains) {
  Json::Value reply;
  if (TError parsed = parseJson(text, reply); !parsed.isSuccess()) {
    LOG_ERROR << "TContactManagerImpl::getDomainsFromServer parese json failed code:"
              << parsed.code;
    return parsed;
  }
  if (const int code = intOf(member(reply, "code"), kErrFailed)) return {code, "server error"};

  const Json::Value& data = member(reply, "data");
  const Json::Value& items = isCommonList ? member(data, "domainList") : data;
  if (!items.isArray()) {
    LOG_ERROR << "TContactManagerImpl::getDomainsFromServer json format error,response:"
              << krel::loggableReply(text);
    return badListError();
  }
  if (TError read = readDomains(items, domains); !read.isSuccess()) return read;
  if (domains.empty()) return {};

  LVRXDBImpl& db = LVRXDBImpl::getInstance();
  if (isCommonList) db.setVersion(readInt(data, "version"));
  db.saveDomainList(domains);
  return {};
}

}  // namespace

TError TContactManagerImpl::getDomainsFromServer(const std::string& quarid, DomainList& domains) {
  const bool isCommonList = quarid.empty();
  const std::string key = settings::kDomainsService.value();
  const std::string service = isCommonList
                                  ? client_.getServiceUrl(key)
                                  : client_.getDnsManager().getQuaridServiceUrlByHosts(quarid, key);
  if (service.empty()) return {kErrDns, "dns error"};
  LOG_INFO << "getDomainsFromServer:" << service;
  const char* path = isCommonList ? "/domain/domain/commonList" : "/otm/public/domain/listByNames";
  const std::string url = service + path + "?version=0";

  std::unique_lock lock(domainMutex_);
  std::string reply = domainReplyCache_[url + quarid];
  lock.unlock();
  if (reply.empty()) {
    HttpReply answer = requestDomains(url, quarid);
    if (TError failed = answer.transfer(); !failed.isSuccess()) return failed;
    reply = std::move(answer.body);
  }

  DomainList listed;
  if (TError result = readDomainReply(reply, isCommonList, listed); result.code != kOk) {
    return result;
  }
  domains.insert(domains.end(), listed.begin(), listed.end());
  lock.lock();
  domainReplyCache_[url + quarid] = std::move(reply);
  return {};
}

TError TContactManagerImpl::getDomainListFromServer(DomainList& domains) {
  return getDomainsFromServer({}, domains);
}

TError TContactManagerImpl::getOrgDomainListFromServer(const std::string& quarid,
                                                       DomainList& domains) {
  DomainList listed;
  // A domain need not have a domain service.
  if (TError result = getDomainsFromServer(quarid, listed);
      !result.isSuccess() && result.code != kErrDns) {
    return result;
  }
  const std::lock_guard lock(domainMutex_);
  for (const DomainPtr& each : listed) {
    if (quarid.empty() || contains(quarid, each->domain)) domains.push_back(each);
    if (each->activationMode == ActivationMode::Organisation) orgDomains_.insert(each->domain);
  }
  return domains.empty() ? TError(kOk, "not found any domain for quarid:" + quarid) : TError();
}

TError TContactManagerImpl::getOrgDomainsFromLvrxDns(DomainList& domains) {
  const HttpReply answer =
      httpGet(client_.getClientConfig().getLvrxDnsUrl() + "/domains?available=0&updateTime=0");
  LOG_INFO << krel::loggableReply(answer.body);
  if (TError failed = answer.transfer(); !failed.isSuccess()) return failed;
  Json::Value reply;
  const TError result = readReply(answer.body, reply);
  if (!result.isSuccess()) return result;
  const Json::Value& names = member(reply, "data");
  if (!names.isArray()) return badListError();
  if (names.empty()) return result;

  DomainList listed;
  for (const Json::Value& name : names) {
    if (!name.isConvertibleTo(Json::stringValue)) return badListError();
    listed.push_back(
        std::make_shared<TDomain>(TDomain{.domain = stringOf(name),
                                          .activationMode = ActivationMode::Organisation,
                                          .status = kDomainAvailable}));
  }
  domains.insert(domains.end(), listed.begin(), listed.end());

  const std::lock_guard lock(domainMutex_);
  orgDomains_.clear();
  for (const DomainPtr& each : listed) orgDomains_.insert(each->domain);
  LVRXDBImpl::getInstance().resetDomainStatus();
  LVRXDBImpl::getInstance().saveDomainStates(listed);
  return result;
}

bool TContactManagerImpl::getLocalPublicDomainList(DomainList& domains) {
  return LVRXDBImpl::getInstance().getDomainsByActivationMode(ActivationMode::Public, domains);
}

bool TContactManagerImpl::getLocalOrgDomainList(DomainList& domains) {
  return LVRXDBImpl::getInstance().getDomainsByActivationMode(ActivationMode::Organisation,
                                                              domains);
}

bool TContactManagerImpl::isOrgDomain(const std::string& quarid) {
  const std::lock_guard lock(domainMutex_);
  return orgDomains_.contains(addressDomain(quarid));
}

bool TContactManagerImpl::isFriendlyDomain(const std::string& quarid, const std::string& other) {
  LOG_INFO << "TContactManagerImpl::isFriendlyDomain quridA:" << quarid << " quridB:" << other;
  DomainPtr own;
  if (!LVRXDBImpl::getInstance().getDomain(domainOf(quarid), own)) return false;
  return std::ranges::count(splitByComma(own->friendlyDomain), domainOf(other)) > 0;
}

}  // namespace lvrx
