#pragma once

#include <memory>
#include <string>

#include "connect/ilvrxchannel.h"
#include "connect/irequesthost.h"

namespace lvrx {

class ILvrxChannelListenerHelper;

// Whether the packet's extra data marks it as meant for the request channel.
bool hasChannelMarker(const QZLVRXHeader& header);

class TLvrxChannelImpl : public ILvrxChannel {
 public:
  // Only remembers `host`, which must outlive the channel.
  explicit TLvrxChannelImpl(IRequestHost& host);

  TError sendLvrxReq(QZLVRXHeader& header, const std::string& request, std::string& reply) override;
  void addListener(std::shared_ptr<ILvrxChannelListener> listener) override;
  void removeListener(const std::shared_ptr<ILvrxChannelListener>& listener) override;

  // Unwraps the frame that a channel packet carries and tells the listeners. Ignores other packets.
  void messageRecv(const QZLVRXHeader& header, const std::string& payload);

 private:
  IRequestHost& host_;
  const std::shared_ptr<ILvrxChannelListenerHelper> listenerHelper_;
};

}  // namespace lvrx
