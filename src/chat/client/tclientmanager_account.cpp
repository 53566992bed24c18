// Logging in and out, the accounts' keys and the state of the connection.

#include "chat/api/ichatmanager.h"
#include "chat/api/icontactmanager.h"
#include "chat/api/iftsmanager.h"
#include "chat/client/tclientmanager.h"
#include "chat/db/tdbimpl.h"
#include "chat/model/quarid.h"
#include "common/ids.h"
#include "common/settings.h"
#include "common/text.h"
#include "connect/packetsecurity.h"
#include "tlog/log.h"
#include "vkm/vkmsdk.h"

namespace lvrx {

TError TClientManagerImpl::registerQuarid(const std::string& quarid) {
  return contactManager_->registerQuarid(quarid);
}

TError TClientManagerImpl::activateQuarid(const std::string& quarid,
                                          const std::string& activationCode) {
  return contactManager_->activateQuarid(quarid, activationCode);
}

TError TClientManagerImpl::login(const std::string& quarid, bool force) {
  LOG_INFO << "TClientManagerImpl::login quarid:" << quarid;
  const std::string address = accountAddress(quarid);
  const bool keyOpens = vkm::initVKMSDK(address, vkm::kKeyTypeP521) != nullptr;
  if (!keyOpens && vkm::isDamagedStoreCode(vkm::vkmGetLastError())) return ownKeyStoreFailure();

  std::string gateway;
  if (TError found = checkTargetLink(*this, address, gateway); !found.isSuccess()) return found;
  // Without its database an account would look empty and receive nothing.
  if (keyOpens && !LVRXDBImpl::getInstance().getChatDb(address)) {
    return {kErrLocalDatabase, "the account's database cannot be opened; the log says why"};
  }
  getFtsManager().activateUser(address);
  getChatManager().announceLeftOver(address);
  cursors_.noteLogin(address, gateway);
  return TLinkManager::getInstance().login(gateway, address, force);
}

TError TClientManagerImpl::logout(const std::string& quarid, bool force) {
  LOG_INFO << "TClientManagerImpl::logout quarid:" << quarid;
  const std::string address = accountAddress(quarid);
  return TLinkManager::getInstance().logout(getGatewayAddress(address, false), address, force);
}

bool TClientManagerImpl::isLoggedIn(const std::string& quarid) {
  const std::string address = accountAddress(quarid);
  return TLinkManager::getInstance().isLoggedIn(getGatewayAddress(address, false), address);
}

std::set<std::string> TClientManagerImpl::getLoggedInQuarids() {
  return linkCallback_->getLoggedInQuarids();
}

bool TClientManagerImpl::isQuaridLoggedIn(const std::string& quarid) {
  return getLoggedInQuarids().contains(accountAddress(quarid));
}

bool TClientManagerImpl::vkmBatchResetLoginKey(const std::string& unitUid,
                                               const std::string& currentKey,
                                               const std::string& newKey) {
  if (unitUid.empty()) {
    LOG_ERROR << "unitUid is null ";
    return false;
  }
  std::set<std::string> stores = getLoggedInQuarids();
  stores.insert({unitUid, vkm::vkmPublicUid()});
  for (const QuaridPtr& account : contactManager_->getMyQuridList()) stores.insert(account->quarid);
  return vkm::vkmBatchResetLoginKey({stores.begin(), stores.end()}, currentKey, newKey);
}

bool TClientManagerImpl::vkmBatchResetLoginKey(const std::string& unitUid,
                                               const std::string& newKey) {
  return vkmBatchResetLoginKey(unitUid, settings::kDefaultLoginKey.value(), newKey);
}

bool TClientManagerImpl::checkVKMValidity(const std::string& quarid) {
  const std::string address = trimString(quarid);
  QuaridPtr published;
  if (!contactManager_->getQuridDetailFromServer(address, published).isSuccess()) {
    LOG_ERROR << "failed to get pub key of quarid:" << address;
    return false;
  }
  std::string ownKey;
  if (!getOwnPublicKey(address, ownKey)) {
    LOG_ERROR << "failed to init vkm of quarid:" << address;
    return false;
  }
  return ownKey == published->pubKey;
}

bool TClientManagerImpl::isGatewayConnected() {
  return TLinkManager::getInstance().isConnected(getServiceUrl(settings::kGatewayService.value()));
}

void TClientManagerImpl::setNetworkType(NetworkType type) {
  TLinkManager::getInstance().netChanged(type);
}

void TClientManagerImpl::setForeground(bool foreground) {
  TLinkManager::getInstance().foregroundChanged(foreground);
  if (!foreground) tlog::getLogger()->flush();
}

void TClientManagerImpl::reconnect() { TLinkManager::getInstance().reconnectAll(); }

void TClientManagerImpl::addConnectionListener(std::shared_ptr<TConnectionListener> listener) {
  linkCallback_->addConnectionListener(std::move(listener));
}

void TClientManagerImpl::removeConnectionListener(
    const std::shared_ptr<TConnectionListener>& listener) {
  linkCallback_->removeConnectionListener(listener);
}

}  // namespace lvrx
