#include "chat/codec/extdata.h"

#include "business/upload/tfiledbmanager.h"
#include "chat/codec/httprequest.h"
#include "common/json.h"
#include "common/settings.h"
#include "connect/irequesthost.h"

namespace lvrx {
namespace {

Json::Value extDataOf(IRequestHost& host, const std::string& address, const std::string& name,
                      ContactType contactType, bool isEmail) {
  Json::Value extData;
  extData["name"] = name;
  extData["contactType"] = toNumber(contactType);
  extData["isEmail"] = isEmail;
  extData["avatarHost"] =
      host.getQuaridServiceUrl(address, settings::kImagesService.value(), /*localOnly=*/false);
  return extData;
}

}  // namespace

std::string makeSessionExtData(IRequestHost& host, const std::string& address,
                               const std::string& name, ContactType contactType, bool isEmail) {
  return jsonToCompactText(extDataOf(host, address, name, contactType, isEmail));
}

std::string makeGroupCardExtData(IRequestHost& host, const std::string& address,
                                 const std::string& name, const std::string& adminName) {
  Json::Value extData = extDataOf(host, address, name, ContactType::Group, /*isEmail=*/false);
  extData["adminName"] = adminName;
  return jsonToCompactText(extData);
}

void parseNameAndAdminName(const std::string& extData, std::string& name, std::string& adminName) {
  const Json::Value object = parseJsonOrNull(extData);
  if (!object.isObject()) return;
  name = readString(object, "name");
  adminName = readString(object, "adminName");
}

void parseNameAndAvatarHost(const std::string& extData, std::string& name,
                            std::string& avatarHost) {
  const Json::Value object = parseJsonOrNull(extData);
  if (!object.isObject()) return;
  if (std::string given = readString(object, "name"); !given.empty()) name = std::move(given);
  avatarHost = readString(object, "avatarHost");
}

bool adoptAvatarHost(IRequestHost& host, const std::string& address, const std::string& claimed) {
  if (claimed.empty()) return false;
  std::string url = host.getCachedQuaridServiceUrl(address, settings::kImagesService.value());
  if (url.empty() && isHttpUrl(claimed)) url = claimed;
  if (url.empty()) return false;

  // Every message repeats the claim, and the lookup is cached while the write is not.
  TFileDBManager& files = TFileDBManagerImpl::getInstance();
  if (files.getAvatarHost(address) != url) files.putAvatarHost(address, url);
  return true;
}

}  // namespace lvrx
