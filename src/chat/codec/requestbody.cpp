/*
 * Wraps a body or query in the outer object of a gateway request and turns it into styled text.
 */
#include "chat/codec/requestbody.h"

#include "common/clock.h"
#include "common/json.h"

namespace lvrx {
namespace {

Json::Value wrap(const char* key, Json::Value content) {
  Json::Value request;
  request[key] = std::move(content);
  return request;
}

}  // namespace

std::string makeBodyRequest(Json::Value body) { return styledJson(wrap("body", std::move(body))); }

std::string makeQueryRequest(Json::Value query) {
  return styledJson(wrap("query", std::move(query)));
}

std::string makeTypedRequest(std::string_view type, Json::Value body) {
  Json::Value request = wrap("body", std::move(body));
  request["type"] = std::string(type);
  // Taken when the text is built, so a text that is kept and sent later carries the earlier time.
  request["ts"] = nowMillis();
  return styledJson(request);
}

}  // namespace lvrx
