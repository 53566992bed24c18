#include "http/synchttpmanager.h"

#include "http/httpoperation.h"
#include "http/logmask.h"
#include "tlog/log.h"

namespace krel {

SyncHttpManagerImpl& SyncHttpManagerImpl::getInstance() {
  static SyncHttpManagerImpl instance;
  return instance;
}

int SyncHttpManagerImpl::execute(const std::string& url, HttpMethod method,
                                 const HeaderLines& headers, const std::string& body,
                                 std::string& response, int timeoutSeconds) {
  LOG_INFO << "http execute:" << maskCredentials(url);
  HttpOperation operation(url, body, headers,
                          timeoutSeconds < 0 ? kDefaultTimeoutSeconds : timeoutSeconds);
  const int result = operation.request(response, methodText(method));
  LOG_INFO << "response:" << loggableReply(response) << "retCode:" << result;
  return result;
}

}  // namespace krel
