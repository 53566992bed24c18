#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "chat/api/iclient.h"
#include "chat/client/eventcursors.h"
#include "chat/client/lvrxcallbackimpl.h"
#include "chat/client/packetrouter.h"
#include "chat/client/pollingdomains.h"
#include "chat/client/replywaiters.h"
#include "chat/client/tuserconfig.h"
#include "chat/model/clientconfig.h"
#include "chat/router/tdnsmanager.h"
#include "common/task/taskqueue.h"
#include "common/task/timer.h"
#include "connect/tlvrxchannel.h"

namespace lvrx {

// The client manager; the contracts are those of `IClient`. There is one, and since the link
// manager and its own workers refer to it until the process ends, it is never destroyed.
class TClientManagerImpl final : public IClient {
 public:
  // tclientmanager.cpp
  bool init(const std::string& dataFolder, const std::string& downloadFolder,
            const std::string& logFolder) override;
  ClientConfig& getClientConfig() override { return config_; }
  IChatManager& getChatManager() override { return *chatManager_; }
  IGroupManager& getGroupManager() override { return *groupManager_; }
  IContactManager& getContactManager() override { return *contactManager_; }
  ITopicManager& getTopicManager() override { return *topicManager_; }
  IFtsManager& getFtsManager() override;
  ILvrxChannel& getLvrxChannel() override { return channel_; }
  ITUserConfig& getUserConfig() override { return userConfig_; }
  TDnsManager& getDnsManager() override { return dnsManager_; }
  sqlite3* getDbHandle(const std::string& quarid) override;
  std::string getLastLogLines(int count) override;

  void postMessageTask(std::function<void()> task) override;
  void postTask(std::function<void()> task) override;
  void postCallbackTask(std::function<void()> task) override;

  void loadDns() override;
  std::string getServiceUrl(const std::string& serviceKey) override;
  std::string getQuaridServiceUrl(const std::string& address, const std::string& serviceKey,
                                  bool localOnly) override;
  std::string getCachedQuaridServiceUrl(const std::string& address,
                                        const std::string& serviceKey) override;
  std::string getGatewayAddress(const std::string& quarid, bool localOnly) override;
  std::string getDomainOfQuarid(const std::string& quarid) override;

  // tclientmanager_account.cpp
  TError registerQuarid(const std::string& quarid) override;
  TError activateQuarid(const std::string& quarid, const std::string& activationCode) override;
  TError login(const std::string& quarid, bool force) override;
  TError logout(const std::string& quarid, bool force) override;
  bool isLoggedIn(const std::string& quarid) override;
  std::set<std::string> getLoggedInQuarids() override;
  bool isQuaridLoggedIn(const std::string& quarid) override;

  bool vkmBatchResetLoginKey(const std::string& unitUid, const std::string& currentKey,
                             const std::string& newKey) override;
  bool vkmBatchResetLoginKey(const std::string& unitUid, const std::string& newKey) override;
  bool checkVKMValidity(const std::string& quarid) override;

  bool isGatewayConnected() override;
  void setNetworkType(NetworkType type) override;
  void setForeground(bool foreground) override;
  void reconnect() override;
  void addConnectionListener(std::shared_ptr<TConnectionListener> listener) override;
  void removeConnectionListener(const std::shared_ptr<TConnectionListener>& listener) override;

  // tclientmanager_requests.cpp
  std::chrono::milliseconds getDefaultTimeout() const override;
  std::string getRequestWaitKey(QZLVRXHeader& header) override;
  void trackRequest(const std::string& key, bool on) override;
  TError waitForResponse(const std::string& key, std::string& reply,
                         std::chrono::milliseconds timeout) override;
  TError addResponseCallback(const std::string& key, std::chrono::milliseconds timeout,
                             ReplyHandler handler) override;
  bool handleResponse(const std::string& key, const std::string& reply) override;
  TError DoSendMessage(QZLVRXHeader& header, const std::string& payload,
                       std::chrono::milliseconds timeout, Completion completion,
                       ReplyHandler handler) override;
  TError runWithTargetAddress(const std::string& quarid, Completion completion,
                              std::function<TError(const std::string& target)> send) override;

  // tclientmanager_events.cpp
  void handleLVRXChannelMsg(const QZLVRXHeader& header, const std::string& payload) override;
  void setInitialListener(std::shared_ptr<IInitialListener> listener) override;
  void syncQuaridInfo(const std::string& quarid, int loginType,
                      const SyncProgress& progress) override;
  TError addPollingDomains(const std::string& quarid, const PollingGroups& groups) override;
  TError removePollingDomains(const std::string& quarid, const PollingGroups& groups) override;
  // The other gateways at which the account has groups.
  std::vector<std::string> reloadPollingDomains(const std::string& quarid);
  // Pulls the events missed at `gateway`, the account's own when empty, and then its topic list.
  TError syncSessionEvent(const std::string& quarid, std::string gateway);
  // Runs `task` once the events that have come so far and may store a message are handled.
  void afterQueuedEvents(std::function<void()> task);
  uint64_t eventGapsOf(const std::string& quarid) { return cursors_.gapsOf(quarid); }
  // Posts `task` as postMessageTask does, once `delay` has passed.
  void postMessageTaskAfter(std::chrono::milliseconds delay, std::function<void()> task);

 private:
  friend class IClient;

  static constexpr int kMessageWorkers = 45;
  static constexpr int kTaskWorkers = 10;
  static constexpr int kCallbackWorkers = 5;

  TClientManagerImpl();
  ~TClientManagerImpl() override;

  TError dispatchEvent(EventOwner owner, const GatewayEvent& event);
  PollingDomains::Store pollingStore();

  ClientConfig config_;
  TaskQueue messageQueue_{kMessageWorkers, "taskqueuename"};
  TaskQueue taskQueue_{kTaskWorkers, ""};
  TaskQueue callbackQueue_{kCallbackWorkers, ""};

  ReplyWaiters waiters_{messageQueue_};
  EventCursors cursors_;
  PacketRouter router_;
  const std::shared_ptr<LvrxCallbackImpl> linkCallback_;

  TDnsManager dnsManager_;
  PollingDomains pollingDomains_;
  TLvrxChannelImpl channel_{*this};
  TUserConfig userConfig_{*this};

  const std::unique_ptr<IChatManager> chatManager_;
  const std::unique_ptr<IGroupManager> groupManager_;
  const std::unique_ptr<IContactManager> contactManager_;
  const std::unique_ptr<ITopicManager> topicManager_;

  std::mutex initialListenerMutex_;
  std::shared_ptr<IInitialListener> initialListener_;

  TTimer delayedTasks_;
};

}  // namespace lvrx
