// The registration service: publishing an own address's key and looking up anybody's.

#include "chat/api/contacterrors.h"
#include "chat/codec/httprequest.h"
#include "chat/contact/contactreply.h"
#include "chat/contact/mailproviders.h"
#include "chat/contact/tcontactmanager.h"
#include "chat/db/tdbimpl.h"
#include "chat/model/clientconfig.h"
#include "chat/model/quarid.h"
#include "chat/router/tdnsmanager.h"
#include "common/encoding.h"
#include "common/ids.h"
#include "common/json.h"
#include "common/settings.h"
#include "common/text.h"
#include "connect/packetsecurity.h"
#include "http/replylimits.h"
#include "http/requestheaders.h"
#include "tlog/log.h"
#include "vkm/vkmsdk.h"

namespace lvrx {
namespace {

constexpr int kDetailTimeoutSeconds = 10;

std::string pathSegment(std::string_view address) {
  return replaceAll(replaceAll(urlEncode(address), "+", "%20"), "%40", "@");
}

// Only the codes 200 to 299 are this service's successes.
TError readServiceReply(const char* operation, const HttpReply& answer, Json::Value& reply) {
  // An answer that cannot be parsed keeps the parser's error, and no code is looked for in it.
  if (TError parsed = parseHttpReply(answer, reply); !parsed.isSuccess()) {
    LOG_ERROR << "TContactManagerImpl::" << operation << " failed " << parsed.code << " "
              << parsed.desc;
    return parsed;
  }
  const int code = readInt(reply, "code");
  if (code >= kServerOk && code <= kLastServerOk) return {};
  TError refusal(code, readString(reply, "message"));
  // A code outside 200 to 299 may still be one that TError counts as success. It is replaced here,
  // so a refusal cannot reach the callers as a success.
  if (refusal.isSuccess()) refusal.code = kErrBadReply;
  return refusal;
}

TError noRegistrationService(const char* action, const std::string& quarid) {
  LOG_ERROR << "failed to " << action << " quarid: " << quarid
            << " cause the auth gateway not found";
  return {kErrDns, "dns error"};
}

// With no key given, the record has an empty pubKey, which the lookup below treats as "no key
// known".
QuaridPtr makeDetail(const std::string& quarid, const std::string& pubKey = {}) {
  return std::make_shared<Quarid>(Quarid{.quarid = quarid, .pubKey = pubKey});
}

}  // namespace

// preRegisterQuarid and publishKey take an empty result as "no service found" and end with
// kErrDns.
std::string TContactManagerImpl::registrationUrl(const std::string& quarid) {
  return client_.getDnsManager().getQuaridServiceUrlByHosts(quarid,
                                                            settings::kRegistrationService.value());
}

TError TContactManagerImpl::preRegisterQuarid(const std::string& quarid) {
  const std::string address = accountAddress(quarid);
  const std::string service = registrationUrl(address);
  if (service.empty()) return noRegistrationService("pre register", address);
  Json::Value reply;
  return readServiceReply(__func__,
                          httpGet(service + "/publish/pre/register/" + urlEncode(address)), reply);
}

TError TContactManagerImpl::registerQuarid(const std::string& quarid) {
  // Registration and activation share publishKey; __func__ hands on the public method's name, so
  // the log tells them apart.
  return publishKey(__func__, trimString(quarid), "/register", {});
}

TError TContactManagerImpl::activateQuarid(const std::string& quarid,
                                           const std::string& activationCode) {
  // The extra field starts with "&" because publishKey puts it in the middle of its form. The code
  // is encoded so that a "&" or "=" typed into it cannot start another field.
  return publishKey(__func__, trimString(quarid), "/publish/activate",
                    "&ACTIVATION_CODE=" + urlEncode(activationCode));
}

TError TContactManagerImpl::publishKey(const char* operation, const std::string& quarid,
                                       const char* path, const std::string& extraFields) {
  // The service is looked up before the key store is opened, so a missing service ends the call
  // without touching the keys.
  const std::string service = registrationUrl(quarid);
  if (service.empty()) return noRegistrationService("register", quarid);
  LOG_INFO << operation << ":" << service;

  const std::string address = accountAddress(quarid);
  const auto store = vkm::initVKMSDK(address, client_.getClientConfig().getEncryptMethod());
  std::string key;
  std::string createdTime;
  if (!store) {
    LOG_ERROR << "TContactManagerImpl::" << operation << " initvkmsdk failed";
    return ownKeyStoreFailure("initvkmsdk failed");
  }
  // Any code but zero is a failure and is returned as the error's own code. The key and its
  // creation time are used only after zero.
  if (const int code = store->vkmGetPublicKey(key, createdTime)) {
    LOG_ERROR << "TContactManagerImpl::" << operation << " initvkmsdk failed code:" << code;
    return {code, "initvkmsdk failed"};
  }

  const std::string form = "PUBLIC_KEY=" + key + "&QuArid=" + urlEncode(address) + extraFields +
                           "&CREATE_TIME=" + createdTime;
  Json::Value reply;
  const TError result = readServiceReply(
      operation, httpPost(service + path, {"Content-Type:application/x-www-form-urlencoded"}, form),
      reply);
  LVRXDBImpl& db = LVRXDBImpl::getInstance();
  // The record is written only once the service has accepted the key, and only where the address
  // has none, so an existing row is not replaced by this shorter one.
  if (result.isSuccess() && !db.getQuarid(address)) db.saveQuarid(makeDetail(address, key));
  return result;
}

TError TContactManagerImpl::checkActivationStatus(const std::string& quarid, int& status) {
  const std::string address = trimString(quarid);
  const std::string url =
      registrationUrl(address) + "/publish/getQuaridStatus/" + pathSegment(address);
  Json::Value reply;
  const TError result = readServiceReply(__func__, httpGet(url, krel::appHeaders()), reply);
  if (result.isSuccess()) {
    // A successful reply without a status gives -1. After a failure the caller's variable is left
    // alone, so the returned error has to be checked first.
    status = readInt(member(reply, "data"), "status", -1);
  } else {
    LOG_ERROR << "TContactManagerImpl::checkActivationStatus error code:" << result.code;
  }
  return result;
}

// An address counts as activated when a public key can be found for it. A cached or stored key is
// enough, so a true result does not mean that the service was asked just now.
bool TContactManagerImpl::isActivatedQurid(const std::string& quarid) {
  QuaridPtr detail;
  return getQuridDetailFromServer(quarid, detail).isSuccess();
}

QuaridList TContactManagerImpl::getMyQuridList() {
  return LVRXDBImpl::getInstance().getAllQuarids();
}

TError TContactManagerImpl::getQuridDetail(const std::string& quarid, QuaridPtr& detail) {
  // This lookup stays on the device: first the cache, then the database. An address unknown to
  // both gives kErrNoValue and a null detail; getQuridDetailFromServer is the one that goes on to
  // the network.
  if (quaridCache_.lookup(quarid, detail)) return {};
  detail = LVRXDBImpl::getInstance().getQuarid(quarid);
  return detail ? TError() : TError(kErrNoValue, "");
}

TError TContactManagerImpl::getQuridDetailFromServer(const std::string& quarid, QuaridPtr& detail) {
  const std::string address = trimString(quarid);
  // Cleared first, because hasKey reads this same pointer and would otherwise take a record left
  // over from the caller for the answer.
  detail = nullptr;
  // Addresses of known mail providers are settled without a request: the caller gets a record
  // without a key together with the error.
  if (isMailProviderAddress(address)) {
    detail = makeDetail(address);
    return {kErrAddressIsEmail, "address is a email"};
  }
  // The lambda holds detail by reference, so each call judges what the latest step has put there.
  const auto hasKey = [&detail] { return detail && !detail->pubKey.empty(); };
  // The stored copy is read only if the cache has no entry. A record without a key does not end
  // the search; the hosts are asked then.
  if (!quaridCache_.lookup(address, detail)) LVRXDBImpl::getInstance().getLvrxDns(address, detail);
  if (hasKey()) return {};

  // Senders look keys up on worker threads, outside any command.
  const krel::RequestDeadline deadline(krel::RequestDeadline::commandBudget());
  // "Plain e-mail" lets a message leave unencrypted, so only the service's own word counts for it.
  std::vector<std::string> hosts;
  const TError asked = client_.getDnsManager().getHostsOfQuaridFromServer(address, hosts);
  if (hosts.empty()) {
    LOG_ERROR << "failed to get hosts for qurid:" << address;
    // An empty host list has two meanings. If the query succeeded, the address is plain e-mail and
    // a record without a key is returned; if it failed, nothing is known, so detail is null and
    // the query's error goes back.
    detail = asked.isSuccess() ? makeDetail(address) : nullptr;
    return asked.isSuccess() ? TError(kErrAddressIsEmail, "") : asked;
  }

  // Only hosts that all answered may say that the address has no key: one that failed may be the
  // one that has it.
  TError failure;
  for (const std::string& host : hosts) {
    QuaridPtr fetched;
    const TError fetchedFrom = fetchDetail(host, address, fetched);
    // The first failure is kept, and later ones do not replace it. With two hosts, a timeout and
    // then a "not found" returns the timeout; two "not found" answers return kErrNoPublicKey.
    if (failure.isSuccess()) failure = fetchedFrom;
    if (!fetched) continue;
    detail = fetched;
    // Only a record with a key enters the cache, as a cached one without it would hide the stored
    // copy from the next lookup. The first record found ends the loop, with or without a key.
    if (hasKey()) quaridCache_.insert(detail->quarid, detail);
    client_.getDnsManager().saveQuaridDns(address, detail);
    break;
  }
  if (hasKey()) return {};
  return failure.isSuccess() ? TError(kErrNoPublicKey, "") : failure;
}

TError TContactManagerImpl::fetchDetail(const std::string& host, const std::string& quarid,
                                        QuaridPtr& detail) {
  TDnsManager& router = client_.getDnsManager();
  // The domain is loaded once here, and the URL lookup is told not to load it again. A failed load
  // is no error as long as a service URL is still found; otherwise its error explains the missing
  // one.
  const TError loaded = router.loadDomain(host);
  const std::string service =
      router.getDomainServiceUrl(host, settings::kRegistrationService.value(), /*allowLoad=*/false);
  if (service.empty()) {
    return loaded.isSuccess() ? TError(kErrDns, "no registration service for " + host) : loaded;
  }

  const std::string url = service + "/publish/quarids/" + pathSegment(quarid);
  LOG_INFO << "getQuaridDetail:" << url;
  Json::Value reply;
  const HttpReply answer = httpGet(url, krel::appHeaders(), kDetailTimeoutSeconds);
  const TError result = readServiceReply("getQuridDetailFromServer", answer, reply);
  // "Not found" is an answer, not a failure: the method succeeds and leaves detail null, and the
  // caller's loop goes on to the next host without recording an error.
  if (result.code == kServerNotFound) return {};
  if (!result.isSuccess()) {
    LOG_ERROR << "getQuridDetailFromServer error code:" << result.code;
    // The code stays the service's own; only an empty description is filled in.
    return result.desc.empty() ? TError(result.code, "the key service refused the lookup") : result;
  }
  const Json::Value& data = member(reply, "data");
  if (!data.isObject()) return {kErrJson, "the key service's reply has no record"};

  const std::string named = readString(data, "quarid");
  // A key filed under the wrong address would encrypt messages for somebody else, so the names
  // must agree, letter case aside. A reply that names no address is taken as being about the one
  // asked for.
  if (!named.empty() && !equalsIgnoreCase(named, quarid)) {
    LOG_ERROR << "asked for the key of " << quarid << " and got that of another address";
    return {kErrJson, "the key service answered for another address"};
  }
  detail = makeDetail(named.empty() ? quarid : named, readString(data, "pubKey"));
  // A record without a type is taken for a person.
  detail->type = ContactType{readInt(data, "type", toNumber(ContactType::Person))};
  // The domain is the host that answered, which need not be the part after "@".
  detail->domain = host;
  return {};
}

}  // namespace lvrx
