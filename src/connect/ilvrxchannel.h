#pragma once

#include <memory>
#include <string>

#include "common/terror.h"
#include "connect/qzlvrxheader.h"

namespace lvrx {

class ILvrxChannelListener {
 public:
  virtual ~ILvrxChannelListener() = default;

  // `payload` is the packet's JSON object with "packet" replaced by the payload that it carried.
  // Runs on the callback queue, and may add or remove listeners.
  virtual void messageRecv(const QZLVRXHeader& header, const std::string& payload) = 0;
};

// Raw requests to the gateway and raw packets from it, for features that no manager knows.
class ILvrxChannel {
 public:
  virtual ~ILvrxChannel() = default;

  // Sends `request` and blocks until its reply or the default time-out (code 5). An empty target
  // address is filled from the receiver's gateway. A reply that is not JSON gives code 4 and is
  // still stored in `reply`; the reply's own "code" is not examined.
  virtual TError sendLvrxReq(QZLVRXHeader& header, const std::string& request,
                             std::string& reply) = 0;

  // A listener is registered at most once; null is ignored.
  virtual void addListener(std::shared_ptr<ILvrxChannelListener> listener) = 0;
  virtual void removeListener(const std::shared_ptr<ILvrxChannelListener>& listener) = 0;
};

}  // namespace lvrx
