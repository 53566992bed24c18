// Events, pushed and pulled, and the initial sync.

#include <functional>

#include "chat/api/ichatmanager.h"
#include "chat/api/icontactmanager.h"
#include "chat/api/igroupmanager.h"
#include "chat/api/itopicmanager.h"
#include "chat/client/eventpull.h"
#include "chat/client/initialsync.h"
#include "chat/client/tclientmanager.h"
#include "common/text.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

constexpr char kPollingSetting[] = "pollingDomains";
constexpr int kTopicsAfterPull = 500;

}  // namespace

void TClientManagerImpl::handleLVRXChannelMsg(const QZLVRXHeader& header,
                                              const std::string& payload) {
  router_.handleNow(header, payload);
}

TError TClientManagerImpl::dispatchEvent(EventOwner owner, const GatewayEvent& event) {
  switch (owner) {
    case EventOwner::Group:
      return groupManager_->onSyncEvent(event.header, event.json, event.pulled);
    case EventOwner::Chat:
      // What a pull brings arrived through the offline path, in a single chat as in a group.
      chatManager_->messageRecv(event.header, event.json, /*offline=*/event.pulled);
      break;
    case EventOwner::Topic:
      topicManager_->handleTopicEvent(event.header, event.json);
      break;
    case EventOwner::Contact:
      contactManager_->messageRecv(event.header, event.json);
      break;
    case EventOwner::Channel:
      channel_.messageRecv(event.header, event.payload);
      break;
  }
  return {};
}

TError TClientManagerImpl::syncSessionEvent(const std::string& quarid, std::string gateway) {
  if (quarid.empty()) {
    LOG_ERROR << "from is null";
    return {kErrFailed, " params are wrong"};
  }
  if (gateway.empty()) {
    if (TError found = checkTargetLink(*this, quarid, gateway); !found.isSuccess()) return found;
  }
  const EventPull pull(*this, cursors_, std::bind_front(&TClientManagerImpl::dispatchEvent, this),
                       config_.getRequestTimeout());
  const TError pulled = pull.run({quarid, gateway});
  groupManager_->refreshGroupsAfterPull(quarid);
  if (!pulled.isSuccess()) return pulled;

  MessageList topics;
  topicManager_->getTopicMessageListFromServer({.myQuarid = quarid, .pageSize = kTopicsAfterPull},
                                               topics);
  return {};
}

void TClientManagerImpl::afterQueuedEvents(std::function<void()> task) {
  router_.afterQueued({EventOwner::Chat, EventOwner::Group, EventOwner::Topic}, std::move(task));
}

void TClientManagerImpl::setInitialListener(std::shared_ptr<IInitialListener> listener) {
  const std::lock_guard lock(initialListenerMutex_);
  initialListener_ = std::move(listener);
}

void TClientManagerImpl::syncQuaridInfo(const std::string& quarid, int loginType,
                                        const SyncProgress& progress) {
  std::unique_lock lock(initialListenerMutex_);
  const auto report = [progress, listener = initialListener_](const auto&... outcome) {
    if (progress) progress(outcome...);
    if (listener) listener->onSyncQuaridInfo(outcome...);
  };
  lock.unlock();
  InitialSync(*this, toLower(quarid), loginType, report).run();
}

PollingDomains::Store TClientManagerImpl::pollingStore() {
  const auto load = [this](const std::string& account) {
    std::string text;
    contactManager_->getPrivateSetting(account, kPollingSetting, text);
    return text;
  };
  const auto save = [this](const std::string& account, const std::string& text) {
    return contactManager_->uploadPrivateSetting(account, kPollingSetting, text);
  };
  return {load, save};
}

TError TClientManagerImpl::addPollingDomains(const std::string& quarid,
                                             const PollingGroups& groups) {
  return pollingDomains_.updatePollingGroups(quarid, /*add=*/true, groups);
}

TError TClientManagerImpl::removePollingDomains(const std::string& quarid,
                                                const PollingGroups& groups) {
  return pollingDomains_.updatePollingGroups(quarid, /*add=*/false, groups);
}

std::vector<std::string> TClientManagerImpl::reloadPollingDomains(const std::string& quarid) {
  return pollingDomains_.reloadPollingDomains(quarid);
}

}  // namespace lvrx
