/*
 * Hands out the user's storage token, from memory while it lasts and otherwise from a POST whose
 * JSON reply replaces the stored one. getToken() checks a copy of the stored token and, when that
 * is refused, sends a request that ends in acceptReply(). Callers that find no valid token before
 * a reply is in each send their own request. The mutex guards only the stored token, and callbacks
 * run with it released.
 */
#include "business/upload/tasks/httptokenmanager.h"

#include "business/upload/tasks/httpmanager.h"
#include "common/clock.h"
#include "common/json.h"
#include "common/settings.h"
#include "http/httpconfig.h"
#include "http/requestheaders.h"
#include "platform/console.h"
#include "tlog/log.h"

namespace krel {
namespace {

constexpr int64_t kMillisPerSecond = 1000;
constexpr int64_t kMarginMillis = 60 * kMillisPerSecond;

std::string buildTokenRequestBody() {
  Json::Value body;
  body["appType"] = HttpConfig::getInstance().getKrelType();
  body["isWriteAble"] = 1;
  return lvrx::styledJson(body);
}

// A field that is missing or of another type becomes "" or 0, so a reply without a text `stoken`
// yields a token that isValidateToken() refuses.
StorageToken tokenOf(const Json::Value& reply) {
  const auto text = [&](const char* key) {
    return lvrx::member(reply, key).isString() ? lvrx::readString(reply, key) : "";
  };
  const auto time = [&](const char* key) {
    return lvrx::member(reply, key).isInt64() ? lvrx::readInt64(reply, key) : 0;
  };
  return {text("domain"), text("stoken"), time("startDateTime"), time("endDateTime")};
}

}  // namespace

bool isValidateToken(const StorageToken& token, std::string& reason) {
  const int64_t now = lvrx::nowSeconds();
  // Both limits are tested against this shifted time: at 1000 s it is 1060000 ms, so an end time
  // of 1060000 is refused and 1060001 passes.
  const int64_t soon = now * kMillisPerSecond + kMarginMillis;
  LOG_INFO << "time:" << now << " t:" << soon;
  const std::string outside = "token time invalite, current time:" + std::to_string(soon);
  if (token.stoken.empty()) {
    reason = "no token";
  } else if (soon < token.startDateTime) {
    reason = outside + ", token start time:" + std::to_string(token.startDateTime);
  } else if (soon >= token.endDateTime) {
    reason = outside + ", token end time:" + std::to_string(token.endDateTime);
  } else {
    return true;
  }
  return false;
}

HttpTokenManagerImpl& HttpTokenManagerImpl::getInstance() {
  // Never destroyed, so the bare `this` in a pending request's callback stays valid until the
  // process ends.
  static auto& instance = *new HttpTokenManagerImpl;
  return instance;
}

void HttpTokenManagerImpl::getToken(TokenCallback callback) {
  // Calling an empty std::function throws; with this, the paths below can call back without a
  // test.
  if (!callback) callback = [](const auto&...) {};
  const StorageToken token = cachedToken();
  std::string reason;
  if (isValidateToken(token, reason)) return callback({}, token.stoken, token.domain);

  const auto address = HttpConfig::getInstance().getKrelIp(lvrx::settings::kTokenDomain.value());
  if (!address) return callback({kErrNoToken, "can't get valid ip address"}, "", "");
  HttpManagerImpl::getInstance().execute(
      *address + "/groupchat/user/obtainUserStoken", HttpMethod::Post, appHeaders(),
      buildTokenRequestBody(),
      {.onSuccess = [this,
                     callback](const std::string& response) { acceptReply(response, callback); },
       .onFailure = [callback](const lvrx::TError& error) { callback(error, "", ""); }});
}

StorageToken HttpTokenManagerImpl::cachedToken() {
  const std::lock_guard lock(mutex_);
  return token_;
}

void HttpTokenManagerImpl::acceptReply(const std::string& response, const TokenCallback& callback) {
  Json::Value reply;
  if (const lvrx::TError error = lvrx::parseJson(response, reply); error.code != lvrx::kOk) {
    lvrx::platform::writeStandardOutput("parse failed:" + error.desc + "\n");
    return callback(error, "", cachedToken().domain);
  }
  const StorageToken token = tokenOf(reply);
  {
    const std::lock_guard lock(mutex_);
    // Stored before it is checked: the next getToken() checks it again and sends a new request if
    // it still fails.
    token_ = token;
  }
  std::string reason;
  if (!isValidateToken(token, reason)) return callback({kErrNoToken, reason}, "", "");
  callback({}, token.stoken, token.domain);
}

}  // namespace krel
