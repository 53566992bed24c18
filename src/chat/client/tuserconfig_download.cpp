// The two modules of the user configuration that come from the service.

#include "chat/client/tuserconfig.h"
#include "chat/codec/gatewayrequest.h"
#include "chat/codec/httprequest.h"
#include "chat/codec/strictreader.h"
#include "chat/db/tdbimpl.h"
#include "chat/model/clientconfig.h"
#include "chat/model/tconfig.h"
#include "common/encoding.h"
#include "common/json.h"
#include "common/settings.h"
#include "common/text.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

constexpr const char* kVersionKey = LVRXDBImpl::kConfigVersionKey;

ConfigPtr makeEntry(std::string key, const Json::Value& value) {
  return std::make_shared<TConfig>(TConfig{std::move(key), styledJson(value)});
}

}  // namespace

TError TUserConfig::queryNetModule(const std::string& module, ConfigList& configs) {
  if (module == kModuleHelperRelation) return queryNetHelper(configs);
  if (module == kModuleTrustedCommunication) return queryNetTrustedCommunication(configs);
  return {};
}

// Each reply holds the whole list.
TError TUserConfig::queryNetHelper(ConfigList& configs) {
  const ClientConfig& config = client_.getClientConfig();
  std::string path = "/mainHelper/apps/" + config.getAppId() +
                     "?version=" + urlEncode(storedVersion(kModuleHelperRelation));
  if (const std::string appVersion = config.getLoginInfo().device.appVersion; !appVersion.empty()) {
    path += "&appVersion=" + urlEncode(appVersion);
  }
  Json::Value data;
  const TError fetched = fetch("mainHelper", settings::kObjectsService.value(), path, data);
  const Json::Value& relations = member(data, "relations");
  if (!fetched.isSuccess() || !relations.isArray()) return fetched;

  Download download{.replacesAll = true, .version = readString(data, "version")};
  for (const Json::Value& relation : relations) {
    download.added.push_back(makeEntry(std::to_string(download.added.size()), relation));
  }
  const TError stored = store(kModuleHelperRelation, download, configs);
  return stored.isSuccess() ? fetched : stored;
}

// Each reply holds what has changed since the stored version.
TError TUserConfig::queryNetTrustedCommunication(ConfigList& configs) {
  const std::string path = "/frontend/listTrustedCommunication?version=" +
                           urlEncode(storedVersion(kModuleTrustedCommunication));
  Json::Value data;
  const TError fetched =
      fetch("listTrustedCommunication", settings::kTrustedService.value(), path, data);
  const Json::Value& changes = readArray(data, "data");
  if (!fetched.isSuccess() || changes.empty()) return fetched;

  Download download{.version = readString(data, "version")};
  StrictReader read;
  for (const Json::Value& change : changes) {
    std::string id = read.text(change, "trustedCommunicationId");
    if (read.number(change, "isDelete") == 1) {
      download.removed.push_back(std::move(id));
    } else {
      download.added.push_back(makeEntry(std::move(id), change));
    }
  }
  if (!read.ok()) return read.error();
  const TError stored = store(kModuleTrustedCommunication, download, configs);
  const std::lock_guard lock(mutex_);
  trustedDomains_.reset();
  return stored.isSuccess() ? fetched : stored;
}

TError TUserConfig::fetch(const char* listName, const std::string& serviceKey,
                          const std::string& path, Json::Value& data) {
  const std::string service = client_.getServiceUrl(serviceKey);
  if (service.empty()) {
    LOG_ERROR << " query " << serviceKey << " service empty";
    return {kErrFailed, "query " + serviceKey + " ip failed"};
  }
  Json::Value reply;
  const HttpReply answer = httpGet(service + path);
  TError result = answer.transfer();
  if (result.isSuccess()) result = readReply(answer.body, reply, /*requireData=*/true);
  if (!result.isSuccess()) {
    LOG_ERROR << listName << "::load:" << service << path << " code:" << result.code << "  "
              << result.desc;
  }
  data = member(reply, "data");
  return result;
}

TError TUserConfig::store(const std::string& module, const Download& download,
                          ConfigList& configs) {
  const bool stored = LVRXDBImpl::getInstance().inDirectoryTransaction([&] {
    return (!download.replacesAll || deleteConfigs({kVersionKey}, /*inList=*/false, module)) &&
           (download.removed.empty() || deleteConfigs(download.removed, /*inList=*/true, module)) &&
           (download.added.empty() || setConfigValues(download.added, module)) &&
           (download.version.empty() || setConfigValue(kVersionKey, download.version, module));
  });
  if (!stored) return {kErrFailed, "local db error"};

  if (toInt64(storedVersion(module)) == 0) {
    configs.insert(configs.end(), download.added.begin(), download.added.end());
  } else {
    configs.clear();
    getConfigs({}, configs, module);
  }
  return {};
}

std::string TUserConfig::storedVersion(const std::string& module) {
  std::string version;
  return getConfigValue(kVersionKey, version, module) ? version : "0";
}

}  // namespace lvrx
