#pragma once

#include <mutex>
#include <set>
#include <string>

#include "chat/api/iclient.h"
#include "chat/api/postedlisteners.h"
#include "chat/client/eventcursors.h"
#include "chat/client/packetrouter.h"
#include "connect/tlinkmanager.h"

namespace lvrx {

// What the client does about the link manager's reports. It keeps the set of logged-in addresses
// and their account rows, tells the connection listeners and starts the initial sync.
class LvrxCallbackImpl final : public LvrxCallback {
 public:
  LvrxCallbackImpl(IClient& client, EventCursors& cursors, PacketRouter& router)
      : client_(client), cursors_(cursors), router_(router), listeners_(client) {}

  void addConnectionListener(std::shared_ptr<TConnectionListener> listener);
  void removeConnectionListener(const std::shared_ptr<TConnectionListener>& listener);

  // In lower case.
  std::set<std::string> getLoggedInQuarids() const;

  void onConnected(const std::string& gateway) override;
  void onDisconnected(const std::string& gateway) override;
  void onLoginResp(const std::string& quarid, const std::string& gateway,
                   const TError& result) override;
  void onLogoutResp(const std::string& quarid, const std::string& gateway,
                    const TError& result) override;
  void onServerError(const std::string& gateway, const std::string& packetId,
                     const TError& result) override;
  void onRecvMessage(const QZLVRXHeader& header, std::string_view payload) override;

 private:
  IClient& client_;
  EventCursors& cursors_;
  PacketRouter& router_;
  PostedListeners<TConnectionListener> listeners_;

  mutable std::mutex mutex_;
  std::set<std::string> loggedIn_;
};

}  // namespace lvrx
