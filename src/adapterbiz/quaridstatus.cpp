#include "adapterbiz/quaridstatus.h"

#include "adapterbiz/engine.h"
#include "adapterbiz/json/resultjson.h"
#include "chat/codec/httprequest.h"
#include "common/digest.h"
#include "common/ids.h"
#include "common/json.h"
#include "common/settings.h"
#include "common/text.h"
#include "http/logmask.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

constexpr char kAppId[] = "1001";
constexpr int kStatusUnknown = -1;

struct Endpoint {
  const char* operation;
  const char* path;
};
constexpr Endpoint kQuery{"getQuaridStatus", "/quaridStatus"};
constexpr Endpoint kUpdate{"updateQuaridStatus", "/updateQuridStatus"};

// The signature covers the address and `signedSuffix`.
Json::Value signedBody(const std::string& address, const std::string& signedSuffix = {}) {
  const std::string sign = md5HexUpper(address + signedSuffix + settings::kStatusAppSecret.value());
  return jsonObject({{"appId", kAppId}, {"dataSign", sign}, {"quarid", address}});
}

std::string buildQueryBody(const std::string& address) {
  Json::Value body = signedBody(address);
  body["domain"] = addressDomain(address);
  return styledJson(body);
}

std::string buildUpdateBody(const std::string& address, int searchStatus) {
  Json::Value body = signedBody(address, intToString(searchStatus));
  body["searchStatus"] = searchStatus;
  return styledJson(body);
}

// Succeeds when the reply has a code, whichever that is.
TError post(const Endpoint& endpoint, const std::string& quarid, const std::string& body,
            Json::Value& reply) {
  LOG_INFO << "QuaridStatus::" << endpoint.operation << " quarid: " << quarid;
  const std::string base = client().getServiceUrl(settings::kStatusService.value());
  if (base.empty()) {
    LOG_INFO << "failed to " << endpoint.operation << " quarid: " << quarid;
    return {kErrDns, "dns error"};
  }
  LOG_INFO << endpoint.operation << ":" << base;

  const HttpReply answer = httpPost(base + endpoint.path, {"Content-Type:application/json"}, body);
  if (TError parsed = parseHttpReply(answer, reply); !parsed.isSuccess()) {
    LOG_INFO << "QuaridStatus::" << endpoint.operation << " failed " << parsed.code << " "
             << parsed.desc;
    return parsed;
  }
  return member(reply, "code").isInt() ? TError() : TError(kErrJson, "the reply has no code");
}

TError outcomeOf(const Json::Value& reply) {
  const int code = readInt(reply, "code");
  return code == kOk ? TError() : TError(code, readString(reply, "message"));
}

}  // namespace

TError QuaridStatus::getQuaridStatus(const std::string& quarid, int& status) {
  Json::Value reply;
  const TError answered = post(kQuery, quarid, buildQueryBody(toLower(quarid)), reply);
  if (!answered.isSuccess()) return answered;

  LOG_INFO << krel::loggableReply(writeCompactJson(reply));
  const TError outcome = outcomeOf(reply);
  status = outcome.code == kOk ? intOf(member(reply, "data"), kStatusUnknown) : kStatusUnknown;
  return outcome;
}

TError QuaridStatus::updateQuaridStatus(const std::string& quarid, int searchStatus) {
  Json::Value reply;
  const TError answered =
      post(kUpdate, quarid, buildUpdateBody(toLower(quarid), searchStatus), reply);
  return answered.isSuccess() ? outcomeOf(reply) : answered;
}

}  // namespace lvrx
