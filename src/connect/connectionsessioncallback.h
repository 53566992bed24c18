#pragma once

#include <string>

#include "connect/tlvrxutils.h"

namespace lvrx {

// Hears what happens on sessions and builds their control frames. `name` is the session's
// "host:port". The events are those of LvrxCallback.
class ConnectionSessionCallback {
 public:
  virtual void onConnected(const std::string& name) = 0;
  virtual void onDisconnected(const std::string& name) = 0;
  virtual void onLoginResp(const std::string& quarid, const std::string& name,
                           const TError& result) = 0;
  virtual void onLogoutResp(const std::string& quarid, const std::string& name,
                            const TError& result) = 0;
  virtual void onServerError(const std::string& name, const std::string& packetId,
                             const TError& result) = 0;
  virtual void onRecvMessage(const QZLVRXHeader& header, std::string_view payload) = 0;

  virtual std::string genPingData() = 0;
  virtual TError genLoginData(const std::string& name, const std::string& quarid,
                              TLvrxPack& pack) = 0;
  virtual TError genLogoutData(const std::string& name, const std::string& quarid,
                               TLvrxPack& pack) = 0;

 protected:
  ~ConnectionSessionCallback() = default;
};

}  // namespace lvrx
