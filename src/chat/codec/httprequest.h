// Requests to the HTTP services that put their outcome into the body. They block, and answer the
// reply's body whatever its status.
#pragma once

#include <json/forwards.h>

#include <string>

#include "common/terror.h"
#include "common/text.h"
#include "http/synchttpmanager.h"

namespace lvrx {

// Whether a URL from outside may be requested: no other scheme is.
inline bool isHttpUrl(std::string_view url) {
  const std::string lowered = toLower(url);
  return lowered.starts_with("http://") || lowered.starts_with("https://");
}

struct HttpReply {
  int status = krel::kHttpTransferFailed;  // The HTTP status, or a negative code of httptypes.h.
  std::string body;                        // Empty without a reply.

  // Code 0 when a reply came, whatever its status; 5 when none came in time; 4 otherwise. The
  // desc says what failed.
  TError transfer() const;
};

HttpReply httpGet(const std::string& url, const krel::HeaderLines& headers = {},
                  int timeoutSeconds = krel::kDefaultTimeoutSeconds);
HttpReply httpPost(const std::string& url, const krel::HeaderLines& headers,
                   const std::string& body);

// The reply's body as JSON: the failure of transfer(), or code 4 when the body is none.
TError parseHttpReply(const HttpReply& reply, Json::Value& value);

}  // namespace lvrx
