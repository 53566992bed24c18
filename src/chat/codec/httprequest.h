// Requests to the HTTP services that put their outcome into the body. They block, and answer the
// reply's body whatever its status; without a reply, the empty text.
#pragma once

#include <string>

#include "common/text.h"
#include "http/synchttpmanager.h"

namespace lvrx {

// Whether a URL from outside may be requested: no other scheme is.
inline bool isHttpUrl(std::string_view url) {
  const std::string lowered = toLower(url);
  return lowered.starts_with("http://") || lowered.starts_with("https://");
}

inline std::string httpGet(const std::string& url, const krel::HeaderLines& headers = {},
                           int timeoutSeconds = krel::kDefaultTimeoutSeconds) {
  std::string reply;
  krel::SyncHttpManagerImpl::getInstance().execute(url, krel::HttpMethod::Get, headers, {}, reply,
                                                   timeoutSeconds);
  return reply;
}

inline std::string httpPost(const std::string& url, const krel::HeaderLines& headers,
                            const std::string& body) {
  std::string reply;
  krel::SyncHttpManagerImpl::getInstance().execute(url, krel::HttpMethod::Post, headers, body,
                                                   reply, krel::kDefaultTimeoutSeconds);
  return reply;
}

}  // namespace lvrx
