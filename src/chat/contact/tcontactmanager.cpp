#include "chat/contact/tcontactmanager.h"

namespace lvrx {

TContactManagerImpl::TContactManagerImpl(IClient& client)
    : client_(client), listeners_(client), privateSettings_(client) {}

void TContactManagerImpl::addListener(std::shared_ptr<IContactListener> listener) {
  listeners_.add(std::move(listener));
}

void TContactManagerImpl::removeListener(const std::shared_ptr<IContactListener>& listener) {
  listeners_.remove(listener);
}

void TContactManagerImpl::setCardHandler(std::shared_ptr<ITCardHandler> handler) {
  const std::lock_guard lock(cardHandlerMutex_);
  cardHandler_ = std::move(handler);
}

std::shared_ptr<ITCardHandler> TContactManagerImpl::cardHandler() {
  const std::lock_guard lock(cardHandlerMutex_);
  return cardHandler_;
}

TError TContactManagerImpl::uploadPrivateSetting(const std::string& myQuarid,
                                                 const std::string& key, const std::string& value) {
  return privateSettings_.upload(myQuarid, key, value);
}

TError TContactManagerImpl::getPrivateSetting(const std::string& myQuarid, const std::string& key,
                                              std::string& value) {
  return privateSettings_.get(myQuarid, key, value);
}

TError TContactManagerImpl::deletePrivateSetting(const std::string& myQuarid,
                                                 const std::string& key) {
  return privateSettings_.remove(myQuarid, key);
}

}  // namespace lvrx
