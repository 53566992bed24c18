#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "connect/connectionsessioncallback.h"
#include "connect/sessionmanager.h"
#include "connect/tlinkmanager.h"

namespace lvrx {

class TLinkManagerImpl final : public TLinkManager, private ConnectionSessionCallback {
 public:
  void netChanged(NetworkType type) override;
  void foregroundChanged(bool foreground) override { sessions_.foregroundChanged(foreground); }
  void reconnectAll() override { sessions_.reconnectAll(); }
  void setDeviceInfo(const DeviceInfo& info) override;
  void setCallback(std::shared_ptr<LvrxCallback> callback) override;
  TError login(const std::string& gateway, const std::string& quarid, bool force) override;
  TError logout(const std::string& gateway, const std::string& quarid, bool force) override;
  TError sendMessage(QZLVRXHeader& header, std::string_view payload, bool isShortLink,
                     bool needLogin) override;
  bool isConnected(const std::string& gateway) override;
  bool isLoggedIn(const std::string& gateway, const std::string& quarid) override;

 private:
  using SessionPtr = SessionManager::SessionPtr;

  SessionPtr obtainSession(const std::string& gateway, bool needLogin);
  TError sendOverShortSession(QZLVRXHeader& header, std::string_view payload, bool needLogin);
  TError sendOver(ConnectionSession& session, QZLVRXHeader& header, std::string_view payload,
                  bool isShortLink) const;

  void onConnected(const std::string& name) override;
  void onDisconnected(const std::string& name) override;
  void onLoginResp(const std::string& quarid, const std::string& name,
                   const TError& result) override;
  void onLogoutResp(const std::string& quarid, const std::string& name,
                    const TError& result) override;
  void onServerError(const std::string& name, const std::string& packetId,
                     const TError& result) override;
  void onRecvMessage(const QZLVRXHeader& header, std::string_view payload) override;
  std::string genPingData() override;
  TError genLoginData(const std::string& name, const std::string& quarid, TLvrxPack& pack) override;
  TError genLogoutData(const std::string& name, const std::string& quarid,
                       TLvrxPack& pack) override;

  SessionManager& sessions_ = SessionManager::getInstance();
  DeviceInfo deviceInfo_;
  std::shared_ptr<LvrxCallback> lvrxCallback_;
  std::atomic<NetworkType> networkType_ = NetworkType::None;
};

}  // namespace lvrx
