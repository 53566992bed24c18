// The forms that the JSON bodies of gateway requests take, as styled text with a final line feed.
#pragma once

#include <json/forwards.h>

#include <string>
#include <string_view>

namespace lvrx {

// {"body": ...}: a request that sends or changes something.
std::string makeBodyRequest(Json::Value body);

// {"query": ...}: a request that only reads.
std::string makeQueryRequest(Json::Value query);

// {"type": "A002", "ts": now, "body": ...}: a request about a D-group or an N-group.
std::string makeTypedRequest(std::string_view type, Json::Value body);

}  // namespace lvrx
