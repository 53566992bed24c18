#pragma once

#include <chrono>
#include <string>

#include "connect/irequesthost.h"

namespace lvrx {

// The reply to one request. Construct it before sending: the reply may arrive before wait().
class PendingReply {
 public:
  // May fill the header's extra data; see IRequestHost::getRequestWaitKey.
  PendingReply(IRequestHost& host, QZLVRXHeader& header)
      : host_(host), key_(host.getRequestWaitKey(header)) {
    host_.trackRequest(key_, true);
  }

  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  ~PendingReply() {
    if (!awaited_) host_.trackRequest(key_, false);
  }

  // Code 5 after `timeout`.
  TError wait(std::string& reply, std::chrono::milliseconds timeout) {
    awaited_ = true;
    return host_.waitForResponse(key_, reply, timeout);
  }

 private:
  IRequestHost& host_;
  const std::string key_;
  bool awaited_ = false;
};

}  // namespace lvrx
