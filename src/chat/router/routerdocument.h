#pragma once

#include <json/forwards.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/terror.h"

namespace lvrx {

// The URLs of services, as the root router or a router domain lists them:
//
//   {"code": 200, "data": {"v": 7, "update": [{"domain": SERVICE KEY, "url": URL}, ...]}}
struct RouterDocument {
  struct Entry {
    std::string key;
    std::string url;
  };

  std::optional<int> version;  // None when "v" is no integer.
  std::vector<Entry> entries;
};

// Code 0 when a reply of a router or of the hosts service has a 2xx code and an object as "data".
TError checkRouterReply(const Json::Value& reply);

// Code 0, the reply's own error, or code 4 for a malformed document, of which `document` then holds
// the entries before the fault.
TError parseRouterDocument(std::string_view text, RouterDocument& document);

// A router or the hosts service answers within this, or not at all.
inline constexpr int kRouterTimeoutSeconds = 10;

// GETs `url` and answers the HTTP status, with the body whatever it is, or a negative code of
// httptypes.h with an empty body.
int fetchRouterDocument(const std::string& url, std::string& body);

}  // namespace lvrx
