/*
 * Sends blocking GET and POST requests through one shared manager and reads replies as JSON. Both
 * verbs go through exchange(), which pairs the status with the body and judges neither; that is
 * left to transfer() and parseHttpReply().
 */
#include "chat/codec/httprequest.h"

#include "common/json.h"
#include "http/transfererror.h"

namespace lvrx {
namespace {

HttpReply exchange(const std::string& url, krel::HttpMethod method,
                   const krel::HeaderLines& headers, const std::string& body, int timeoutSeconds) {
  HttpReply reply;
  reply.status = krel::SyncHttpManagerImpl::getInstance().execute(url, method, headers, body,
                                                                  reply.body, timeoutSeconds);
  return reply;
}

}  // namespace

TError HttpReply::transfer() const { return krel::transferError(status, "the server"); }

HttpReply httpGet(const std::string& url, const krel::HeaderLines& headers, int timeoutSeconds) {
  return exchange(url, krel::HttpMethod::Get, headers, {}, timeoutSeconds);
}

HttpReply httpPost(const std::string& url, const krel::HeaderLines& headers,
                   const std::string& body) {
  return exchange(url, krel::HttpMethod::Post, headers, body, krel::kDefaultTimeoutSeconds);
}

TError parseHttpReply(const HttpReply& reply, Json::Value& value) {
  // The transfer is judged first, so that a timeout is not reported as an unreadable body. A reply
  // with status 500 and a JSON body still succeeds here, and its status is left to the caller.
  if (TError failed = reply.transfer(); !failed.isSuccess()) return failed;
  if (parseJson(reply.body, value).isSuccess()) return {};
  return {kErrJson, "the server's reply cannot be read"};
}

}  // namespace lvrx
