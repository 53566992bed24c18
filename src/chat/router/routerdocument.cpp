#include "chat/router/routerdocument.h"

#include "common/json.h"
#include "common/text.h"
#include "http/synchttpmanager.h"

namespace lvrx {
namespace {

bool isEntry(const Json::Value& entry) {
  return entry.isObject() && member(entry, "domain").isConvertibleTo(Json::stringValue) &&
         member(entry, "url").isConvertibleTo(Json::stringValue);
}

}  // namespace

TError checkRouterReply(const Json::Value& reply) {
  TError result = parseServerResult(reply, /*requireData=*/true);
  if (!result.isSuccess()) return result;
  const int code = toInt(readString(reply, "code"));
  if (code < kServerOk || code > kLastServerOk) return {kErrBadReply, result.desc};
  return member(reply, "data").isObject() ? result : TError(kErrJson, "malformed router reply");
}

TError parseRouterDocument(std::string_view text, RouterDocument& document) {
  Json::Value reply;
  TError result = parseJson(text, reply);
  if (result.isSuccess()) result = checkRouterReply(reply);
  if (!result.isSuccess()) return result;

  const Json::Value& data = member(reply, "data");
  const Json::Value& update = member(data, "update");
  if (!update.isConvertibleTo(Json::arrayValue)) {
    return {kErrJson, "malformed router document"};
  }
  if (member(data, "v").isConvertibleTo(Json::intValue)) document.version = readInt(data, "v");
  for (const Json::Value& entry : update) {
    if (!isEntry(entry)) return {kErrJson, "malformed router entry"};
    document.entries.push_back({readString(entry, "domain"), readString(entry, "url")});
  }
  return {};
}

int fetchRouterDocument(const std::string& url, std::string& body) {
  return krel::SyncHttpManagerImpl::getInstance().execute(url, krel::HttpMethod::Get, {}, {}, body,
                                                          kRouterTimeoutSeconds);
}

}  // namespace lvrx
