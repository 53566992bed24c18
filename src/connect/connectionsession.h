#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "common/task/semaphore.h"
#include "connect/authtoken.h"
#include "connect/connectionsessioncallback.h"
#include "connect/framereader.h"
#include "connect/sessionlog.h"
#include "connect/strategies.h"
#include "connect/tcpconnection.h"

namespace lvrx {

// One TCP connection to one gateway, read by a thread of its own.
//
// A long session reconnects by itself, pings, and logs in any number of own addresses. A short
// session carries one request: it connects on its caller's thread, hands up the reply with its
// packet id, and asks for its own removal once that has come or no longer can.
//
// Any thread may call the public operations.
class ConnectionSession : public std::enable_shared_from_this<ConnectionSession>,
                          private gloox::ConnectionDataHandler {
 public:
  struct Options {
    std::string host;
    uint16_t port = 0;
    std::string packetId;  // Of a short session's request.
    bool needLogin = false;
    bool isShortLink = false;
    SessionTimings timings;
    std::function<void()> remove;  // Takes the session from its owner, who calls UnInit().
  };

  // `callback` must outlive the session.
  ConnectionSession(Options options, ConnectionSessionCallback& callback);
  ~ConnectionSession() override;

  // Starts the receive thread, unless it has been started before.
  void Init();

  // Ends the session for good. Joins the receive thread, so it cannot run there.
  void UnInit();

  // Has the session removed and ended on another thread.
  void deleteSession();
  bool isDeleted() const { return deleted_; }

  // Connects a short session; tells a long one to stop waiting for its next attempt.
  void tryConnect(bool reset);
  void netChanged(NetworkType type);
  void foregroundChanged(bool foreground);

  gloox::ConnectionState getConnectState() const { return connection_.connectState(); }
  bool isConnected() const { return getConnectState() == gloox::StateConnected; }

  // See TLinkManager.
  TError login(const std::string& quarid, bool force);
  TError logout(const std::string& quarid, bool force);
  bool isLoggedIn(const std::string& quarid) const;

  // Writes a request once there is a connection and, on a long session that needs it, once
  // `sender` is logged in.
  TError send(const TLvrxPack& pack, const std::string& sender);

 private:
  using Clock = std::chrono::steady_clock;
  // The connection counts as lost when a ping is due and this many went without any frame.
  static constexpr int kMaxUnansweredPings = 2;
  enum class LoginCause { Caller, Automatic };

  struct LoginOutcome {
    TError result;
    std::string packetId = "unknow";
  };

  // connectionsession.cpp: life cycle
  void handleConnect(const gloox::ConnectionBase*) override;
  void handleDisconnect(const gloox::ConnectionBase*, gloox::ConnectionError error) override;
  void failSendedPackages();
  void notifySendedPackagesFailed(const std::set<std::string>& packetIds);
  TError waitConnect(std::string_view operation);
  SessionPrefix prefix() const { return {options_.packetId}; }
  bool usesLogin() const { return options_.needLogin && !options_.isShortLink; }

  // connectionsession_traffic.cpp: the receive thread's loop, and writing
  void looper_ConnectRecvPing();
  void runShortPass();
  void runLongPass();
  void receive();
  void reconnect();
  void sendPing();
  bool doSend(const std::string& frame);

  // connectionsession_receive.cpp
  void handleReceivedData(const gloox::ConnectionBase*, const std::string& bytes) override;
  void handlePacket(const Frame& frame);
  void handleBusinessPacket(const QZLVRXHeader& header, std::string_view payload);
  void refuseOversizePacket(const Frame& head);
  void forbidRefusedAddress(std::string_view payload);
  std::optional<int> readControlReply(const QZLVRXHeader& header, std::string_view payload,
                                      std::string_view signature) const;

  // connectionsession_login.cpp
  void doLoginAll();
  TError ensureLoggedIn(const std::string& quarid);
  TError innerLogin(AuthToken& token, bool force, LoginCause cause);
  LoginOutcome obtainLogin(AuthToken& token, bool force, LoginCause cause);
  std::optional<TError> resultWithoutTraffic(AuthToken& token, bool force, LoginCause cause);
  LoginOutcome askToLogIn(const std::string& quarid);
  TError exchangeLogin(const TLvrxPack& pack);
  TError exchangeLogout(const TLvrxPack& pack, bool force);
  std::optional<TSemaphore::Result> exchange(const TLvrxPack& pack,
                                             std::chrono::milliseconds timeout);

  const Options options_;
  const std::string name_;
  ConnectionSessionCallback& callback_;
  LogSinkImpl logSink_;
  TcpConnection connection_;

  std::mutex threadMutex_;
  std::thread recvThread_;
  std::atomic<bool> stopped_ = false;
  std::atomic<bool> deleted_ = false;
  std::atomic<NetworkType> networkType_ = NetworkType::None;
  ConnectSignal connectSignal_;
  ResultWaiter connectWaiter_;
  ReconnectStrategy reconnectStrategy_;

  AuthTokens tokens_;
  SendedPackages sendedPackages_;
  SendedPackages sendedControls_;  // Logins and logouts; `tracker_` passes on their reply codes.
  TSemaphoreTracker tracker_;
  std::atomic<Clock::time_point> shortDeadline_ = Clock::time_point::max();

  // Only for the receive thread.
  FrameReader recvBuffer_;
  gloox::ConnectionError lastError_ = gloox::ConnNotConnected;
  bool disconnectNotified_ = false;
  bool heardFromPeer_ = false;  // On this connection.
  int unansweredPings_ = 0;     // Written on this connection since its last frame.
  Clock::time_point lastPingTime_ = Clock::now();
};

}  // namespace lvrx
