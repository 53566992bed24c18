#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "chat/api/callbacks.h"
#include "chat/api/iclientlistener.h"
#include "common/terror.h"
#include "connect/irequesthost.h"
#include "connect/linktypes.h"

struct sqlite3;

namespace lvrx {

class ClientConfig;
class IChatManager;
class IContactManager;
class IFtsManager;
class IGroupManager;
class ILvrxChannel;
class ITopicManager;
class ITUserConfig;
class TDnsManager;

// Session ids of groups, by the gateway that serves them.
using PollingGroups = std::map<std::string, std::set<std::string>>;

// The engine's root object: it owns the managers and is how they reach each other, the gateway and
// the shared task queues. Every operation may be called from any thread. Reply waiters, service
// lookups by address and two of the three queues are declared by `IRequestHost`.
class IClient : public IRequestHost {
 public:
  // Made on first use and never destroyed. For the command handlers: what the client owns is given
  // an `IClient&`, and must not call this, nor any accessor but `getClientConfig`, while it is
  // being constructed.
  static IClient& getInstance();

  // Creates the folders, starts the logger, opens the databases and configures the link manager.
  // Call it once the settings are filled and before any login. False when the account directory
  // database did not open.
  virtual bool init(const std::string& dataFolder, const std::string& downloadFolder,
                    const std::string& logFolder) = 0;

  // --- What the client owns ---

  virtual ClientConfig& getClientConfig() = 0;
  virtual IChatManager& getChatManager() = 0;
  virtual IGroupManager& getGroupManager() = 0;
  virtual IContactManager& getContactManager() = 0;
  virtual ITopicManager& getTopicManager() = 0;
  virtual IFtsManager& getFtsManager() = 0;
  virtual ILvrxChannel& getLvrxChannel() = 0;
  virtual ITUserConfig& getUserConfig() = 0;
  virtual TDnsManager& getDnsManager() = 0;

  // Always succeeds: an account's database is opened on first use.
  virtual TError initDB(const std::string& /*quarid*/) { return {}; }
  // The connection of the account's chat database; null when there is none.
  virtual sqlite3* getDbHandle(const std::string& quarid) = 0;

  // --- Accounts ---

  virtual TError registerQuarid(const std::string& quarid) = 0;
  virtual TError activateQuarid(const std::string& quarid, const std::string& activationCode) = 0;

  // Blocks until the gateway answers; code 14 when none is known for the address. A successful
  // login starts the initial sync in the background. `force` also tries an address that the
  // gateway has refused before.
  virtual TError login(const std::string& quarid, bool force) = 0;
  // A successful logout deletes the account's row and its key store.
  virtual TError logout(const std::string& quarid, bool force) = 0;

  // Runs the initial sync on this thread. Each step reports to `progress`, which may be empty, and
  // then to the initial listener.
  virtual void syncQuaridInfo(const std::string& quarid, int loginType,
                              const SyncProgress& progress) = 0;

  // Whether the address is logged in on a live connection to its gateway.
  virtual bool isLoggedIn(const std::string& quarid) = 0;
  // The addresses, in lower case, that have had a login response of any kind in this process and
  // have not logged out since.
  virtual std::set<std::string> getLoggedInQuarids() = 0;
  virtual bool isQuaridLoggedIn(const std::string& quarid) = 0;

  // --- Keys ---

  // Puts the key stores of `unitUid`, of every own address and the public one under `newKey`.
  virtual bool vkmBatchResetLoginKey(const std::string& unitUid, const std::string& currentKey,
                                     const std::string& newKey) = 0;
  // The same for stores that are still under the default login key.
  virtual bool vkmBatchResetLoginKey(const std::string& unitUid, const std::string& newKey) = 0;
  // Whether the key pair held for the address is the one that the service has published.
  virtual bool checkVKMValidity(const std::string& quarid) = 0;

  // --- The connection ---

  virtual bool isGatewayConnected() = 0;
  virtual void setNetworkType(NetworkType type) = 0;
  // Going to the background also flushes the log.
  virtual void setForeground(bool foreground) = 0;
  virtual void reconnect() = 0;

  virtual void addConnectionListener(std::shared_ptr<TConnectionListener> listener) = 0;
  virtual void removeConnectionListener(const std::shared_ptr<TConnectionListener>& listener) = 0;
  virtual void setInitialListener(std::shared_ptr<IInitialListener> listener) = 0;

  // --- Service addresses. An unknown one is the empty text. ---

  // Starts loading the root router document.
  virtual void loadDns() = 0;
  // From the root router document.
  virtual std::string getServiceUrl(const std::string& serviceKey) = 0;
  // May block on the network; `localOnly` forbids asking the service for the address's domain.
  virtual std::string getGatewayAddress(const std::string& quarid, bool localOnly) = 0;
  virtual std::string getDomainOfQuarid(const std::string& quarid) = 0;

  // The account's groups on other gateways than its own, whose sessions and events every initial
  // sync fetches too. They are kept as a private setting; the result is that of storing it.
  virtual TError addPollingDomains(const std::string& quarid, const PollingGroups& groups) = 0;
  virtual TError removePollingDomains(const std::string& quarid, const PollingGroups& groups) = 0;

  // --- Gateway requests ---

  // Sends over the long connection when the header's target is the sender's own gateway, else over
  // a short one. A negative `timeout` means the default one.
  // Without `completion` it blocks and answers what `handler` returns, or code 5 without calling
  // it. With one it answers 399, and `handler` later runs once, with the reply or with code 5;
  // `completion` itself is called only when the send fails, and `handler` is then dropped.
  virtual TError DoSendMessage(QZLVRXHeader& header, const std::string& payload,
                               std::chrono::milliseconds timeout, Completion completion,
                               ReplyHandler handler) = 0;

  // Runs `send` with the gateway of `quarid` and answers its result; code 14, also given to
  // `completion`, when there is none. When the gateway must first be looked up and there is a
  // `completion`, both happen on the message queue and the answer is 399.
  virtual TError runWithTargetAddress(const std::string& quarid, Completion completion,
                                      std::function<TError(const std::string& target)> send) = 0;

  // Completes whatever waits under `key`. False when nothing does.
  virtual bool handleResponse(const std::string& key, const std::string& reply) = 0;

  // Handles a packet that came inside a message, on this thread. Never throws.
  virtual void handleLVRXChannelMsg(const QZLVRXHeader& header, const std::string& payload) = 0;

  // The message queue: reply handlers, initial syncs and the managers' follow-up work. Like the
  // other queues it has several workers, so tasks run in no fixed order.
  virtual void postMessageTask(std::function<void()> task) = 0;

  // --- Diagnostics ---

  virtual std::string getLastLogLines(int count) = 0;
};

}  // namespace lvrx
