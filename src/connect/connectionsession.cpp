#include "connect/connectionsession.h"

#include "common/task/taskqueue.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

constexpr char kFailureNotice[] = R"({"code":456,"message":"","data":"{}"})";
constexpr int kTaskPoolWorkers = 4;

// Neither queue is ever destroyed: sessions go on posting while the process exits.
TaskQueue& taskPool() {
  static auto* const pool = new TaskQueue(kTaskPoolWorkers, "ConnectionSessionTaskPool");
  return *pool;
}

TaskQueue& destroyQueue() {
  static auto* const queue = new TaskQueue(1, "ConnectionDestroyQueue");
  return *queue;
}

std::string_view networkName(NetworkType type) {
  switch (type) {
    case NetworkType::None:
      return "NONE";
    case NetworkType::Cable:
      return "CABLE";
    case NetworkType::Wifi:
      return "WIFI";
    case NetworkType::Mobile:
      return "MOBILE";
  }
  return "UNKNOWN";
}

}  // namespace

ConnectionSession::ConnectionSession(Options options, ConnectionSessionCallback& callback)
    : options_(std::move(options)),
      name_(options_.host + ":" + std::to_string(options_.port)),
      callback_(callback),
      connection_(*this, logSink_, options_.host, options_.port, options_.timings) {
  logSink_.setPrefix(options_.packetId);
  LOG_INFO << prefix() << "start session";
}

ConnectionSession::~ConnectionSession() {
  static std::atomic<int> destroyed = 0;
  UnInit();
  LOG_INFO << prefix() << "end session.~ConnectionSession succeed. total_destory" << ++destroyed;
}

void ConnectionSession::Init() {
  LOG_INFO << prefix() << "init";
  std::lock_guard lock(threadMutex_);
  if (stopped_ || recvThread_.joinable()) return;
  recvThread_ = std::thread(&ConnectionSession::looper_ConnectRecvPing, this);
}

void ConnectionSession::UnInit() {
  if (stopped_.exchange(true)) return;
  LOG_INFO << prefix() << "UnInit start";
  connectWaiter_.set({kErrNotConnected, "uninit"});
  for (const auto& token : tokens_.all()) token->reset({kErrLoginFailed, "uninit"});
  tracker_.cancelAll();

  LOG_INFO << prefix() << "close socket :" << connection_.socketNumber();
  connection_.disconnect();
  connectSignal_.set();
  {
    std::lock_guard lock(threadMutex_);
    if (recvThread_.joinable()) recvThread_.join();
  }
  connection_.cleanup();
  LOG_INFO << prefix() << "UnInit end";
}

void ConnectionSession::deleteSession() {
  // Only once: a second removal could hit a later session with the same packet id.
  if (deleted_.exchange(true)) return;
  LOG_INFO << prefix() << "delete session";
  destroyQueue().addTask(options_.remove);
}

void ConnectionSession::tryConnect(bool reset) {
  if (!options_.isShortLink) {
    if (reset) reconnectStrategy_.reset();
    LOG_INFO << prefix() << "[tryConnect] long link notify to connecting to server:" << name_;
  } else if (!isConnected()) {
    LOG_INFO << prefix() << "[tryConnect] short link connecting to server:" << name_;
    const auto error = connection_.connect();
    LOG_INFO << prefix() << "[tryConnect] short link connect to server:" << name_
             << " result:" << connectionErrorName(error);
  }
  connectSignal_.set();
}

void ConnectionSession::netChanged(NetworkType type) {
  LOG_INFO << prefix() << "netChanged prev:" << networkName(networkType_.exchange(type))
           << " new:" << networkName(type);
  if (type != NetworkType::None) tryConnect(true);
}

void ConnectionSession::foregroundChanged(bool foreground) {
  LOG_INFO << prefix() << "foregroundChanged:" << foreground;
  tryConnect(true);
}

void ConnectionSession::handleConnect(const gloox::ConnectionBase*) {
  if (stopped_) return;
  LOG_INFO << prefix() << "connected to server: " << name_;
  connectWaiter_.set({});
  callback_.onConnected(name_);
  if (options_.isShortLink) return;
  disconnectNotified_ = false;
  taskPool().addTask([self = shared_from_this()] { self->doLoginAll(); });
}

void ConnectionSession::handleDisconnect(const gloox::ConnectionBase*,
                                         gloox::ConnectionError error) {
  if (stopped_) return;
  LOG_INFO << prefix() << "disconnect to server:" << name_;
  if (usesLogin()) {
    for (const auto& token : tokens_.all()) token->reset({kErrLoginFailed, "login failed"});
  }
  connectWaiter_.set({kErrNotConnected, "disconnected"});
  failSendedPackages();

  if (options_.isShortLink) {
    LOG_WARNING << prefix()
                << "ShortLink handleDisconnect ConnectionError:" << connectionErrorName(error)
                << " from:" << disconnectOriginName(connection_.lossOrigin());
    deleteSession();
    return;
  }
  lastError_ = error;
  if (!std::exchange(disconnectNotified_, true)) callback_.onDisconnected(name_);
}

// The requests are taken here, before the reconnect, so that none of the next connection fails.
void ConnectionSession::failSendedPackages() {
  for (const auto& packetId : sendedControls_.takeAll()) {
    tracker_.notify(packetId, std::to_string(kErrConnectionLost));
  }
  if (auto packetIds = sendedPackages_.takeAll(); !packetIds.empty()) {
    taskPool().addTask([self = shared_from_this(), packetIds = std::move(packetIds)] {
      self->notifySendedPackagesFailed(packetIds);
    });
  }
}

void ConnectionSession::notifySendedPackagesFailed(const std::set<std::string>& packetIds) {
  for (const auto& packetId : packetIds) {
    LOG_INFO << prefix() << "[notifySendedPackagesFailed] notify packageid:" << packetId
             << " failed because network down";
    callback_.onRecvMessage({.packetId = packetId}, kFailureNotice);
  }
}

TError ConnectionSession::waitConnect(std::string_view operation) {
  if (isConnected()) return {};
  LOG_INFO << prefix() << operation << " but not connect to server wait connect...";
  TError result = connectWaiter_.wait(options_.timings.outcome);
  LOG_INFO << prefix() << operation
           << " but not connect to server wait connect return res:" << result;
  return result;
}

}  // namespace lvrx
