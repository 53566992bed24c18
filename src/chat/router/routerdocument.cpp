#include "chat/router/routerdocument.h"

#include "common/json.h"
#include "http/synchttpmanager.h"

namespace lvrx {
namespace {

bool isEntry(const Json::Value& entry) {
  return entry.isObject() && member(entry, "domain").isConvertibleTo(Json::stringValue) &&
         member(entry, "url").isConvertibleTo(Json::stringValue);
}

}  // namespace

TError parseRouterDocument(std::string_view text, RouterDocument& document) {
  Json::Value reply;
  TError result = parseJson(text, reply);
  if (result.isSuccess()) result = parseServerResult(reply, /*requireData=*/true);
  if (result.code != kOk) return result;

  const Json::Value& data = member(reply, "data");
  const Json::Value& update = member(data, "update");
  if (!data.isObject() || !update.isConvertibleTo(Json::arrayValue)) {
    return {kErrJson, "malformed router document"};
  }
  if (member(data, "v").isConvertibleTo(Json::intValue)) document.version = readInt(data, "v");
  for (const Json::Value& entry : update) {
    if (!isEntry(entry)) return {kErrJson, "malformed router entry"};
    document.entries.push_back({readString(entry, "domain"), readString(entry, "url")});
  }
  return {};
}

std::string fetchRouterDocument(const std::string& url) {
  std::string body;
  krel::SyncHttpManagerImpl::getInstance().execute(url, krel::HttpMethod::Get, {}, {}, body,
                                                   krel::kDefaultTimeoutSeconds);
  return body;
}

}  // namespace lvrx
