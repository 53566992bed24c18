#include "chat/client/lvrxcallbackimpl.h"

#include "chat/api/ichatmanager.h"
#include "chat/db/tdbimpl.h"
#include "chat/model/quarid.h"
#include "common/text.h"
#include "connect/packetsecurity.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

// An address that was registered on another device has no row until its first login.
QuaridPtr findOrAddAccount(const std::string& quarid) {
  LVRXDBImpl& db = LVRXDBImpl::getInstance();
  if (QuaridPtr account = db.getQuarid(quarid)) return account;
  auto account = std::make_shared<Quarid>();
  account->quarid = quarid;
  if (getOwnPublicKey(quarid, account->pubKey)) db.saveQuarid(account);
  return account;
}

}  // namespace

void LvrxCallbackImpl::addConnectionListener(std::shared_ptr<TConnectionListener> listener) {
  listeners_.add(std::move(listener));
}

void LvrxCallbackImpl::removeConnectionListener(
    const std::shared_ptr<TConnectionListener>& listener) {
  if (listeners_.remove(listener)) LOG_INFO << "removeConnectionListener";
}

std::set<std::string> LvrxCallbackImpl::getLoggedInQuarids() const {
  const std::lock_guard lock(mutex_);
  return loggedIn_;
}

void LvrxCallbackImpl::onConnected(const std::string& gateway) {
  LOG_INFO << "onConnected, address:" << gateway;
  listeners_.post (&TConnectionListener::onConnected)(gateway);
}

void LvrxCallbackImpl::onDisconnected(const std::string& gateway) {
  LOG_INFO << "onDisconnected, address:" << gateway;
  cursors_.noteDisconnect(gateway);
  listeners_.post (&TConnectionListener::onDisconnected)(gateway, {kErrNoNetwork, ""});
}

void LvrxCallbackImpl::onLoginResp(const std::string& quarid, const std::string& gateway,
                                   const TError& result) {
  LOG_INFO << "onLoginResp, quarid:" << quarid << result;
  const std::string address = toLower(quarid);
  // A request may have caused this login, without any call of the client's login().
  if (result.isSuccess()) cursors_.noteLogin(address, gateway);
  const QuaridPtr account = findOrAddAccount(address);
  {
    const std::lock_guard lock(mutex_);
    loggedIn_.insert(address);
  }
  client_.getChatManager().setLoginTimestamp();
  listeners_.post (&TConnectionListener::onLoginResp)(address, account->lastInitialTime, result);
  if (!result.isSuccess()) return;
  client_.postMessageTask(
      trace_task([this, address] { client_.syncQuaridInfo(address, kLoginTypeDefault, {}); }));
}

void LvrxCallbackImpl::onLogoutResp(const std::string& quarid, const std::string& /*gateway*/,
                                    const TError& result) {
  LOG_INFO << "onLogoutResp, quarid: " << quarid << result;
  if (result.isSuccess()) {
    const std::lock_guard lock(mutex_);
    loggedIn_.erase(quarid);
    LVRXDBImpl::getInstance().deleteQuarid(quarid);
    deleteOwnKey(quarid);
  }
  listeners_.post (&TConnectionListener::onLogoutResp)(quarid, result);
}

void LvrxCallbackImpl::onServerError(const std::string& gateway, const std::string& packetId,
                                     const TError& result) {
  LOG_INFO << gateway << " packetId: " << packetId << result;
  listeners_.post (&TConnectionListener::onServerError)(gateway, packetId, result);
}

void LvrxCallbackImpl::onRecvMessage(const QZLVRXHeader& header, std::string_view payload) {
  router_.receive(header, payload);
}

}  // namespace lvrx
