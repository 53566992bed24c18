#include "connect/connectionsession.h"
#include "platform/freememory.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

constexpr char kThreadTag[] = "[ConnecctRecvPingThread] ";

}  // namespace

TError ConnectionSession::send(const TLvrxPack& pack, const std::string& sender) {
  if (TError error = waitConnect("send"); !error.isSuccess()) return error;
  if (usesLogin()) {
    if (TError error = ensureLoggedIn(sender); !error.isSuccess()) return error;
  }

  // Entered before the write, since the reply or a disconnect may come before it returns.
  sendedPackages_.add(pack.packetId);
  if (!doSend(pack.data)) {
    sendedPackages_.take(pack.packetId);
    return {kErrLink, "send package failed"};
  }
  LOG_INFO << prefix() << "[senddebug]send packageid:" << pack.packetId << "suc";
  if (options_.isShortLink) shortDeadline_ = Clock::now() + options_.timings.shortReply;
  return {};
}

bool ConnectionSession::doSend(const std::string& frame) {
  if (!isConnected()) return false;
  const bool written = connection_.send(frame);
  LOG_INFO << prefix() << "[send] result:" << written;
  return written;
}

void ConnectionSession::looper_ConnectRecvPing() {
  LOG_INFO << prefix() << kThreadTag << "running";
  while (!stopped_) {
    options_.isShortLink ? runShortPass() : runLongPass();
    platform::releaseOwnFreeMemoryIfDue();
  }
  LOG_INFO << prefix() << kThreadTag << "exit";
}

void ConnectionSession::runShortPass() {
  if (!isConnected()) return connectSignal_.wait(options_.timings.receive);
  receive();
  if (Clock::now() >= shortDeadline_.load()) deleteSession();
}

void ConnectionSession::runLongPass() {
  if (!isConnected()) return reconnect();
  receive();
  if (Clock::now() - lastPingTime_ < options_.timings.pingInterval) return;
  // A peer that keeps the socket open but answers nothing would otherwise be kept for good.
  if (unansweredPings_ >= kMaxUnansweredPings) {
    LOG_WARNING << prefix() << kThreadTag << "no frame since " << unansweredPings_
                << " pings from server:" << name_;
    return connection_.fail(gloox::ConnIoError, DisconnectOrigin::FromRecv);
  }
  sendPing();
}

void ConnectionSession::receive() {
  const std::chrono::microseconds timeout = options_.timings.receive;
  connection_.recv(static_cast<int>(timeout.count()));
}

void ConnectionSession::reconnect() {
  const auto delay =
      reconnectStrategy_.getNextTryConnectStrategy(lastError_, connection_.lossOrigin());
  LOG_INFO << prefix() << kThreadTag << "not connected to server" << name_
           << " need connect:1 wait time:" << delay.count();
  LOG_INFO << prefix() << kThreadTag << "waitToConnect start";
  connectSignal_.wait(delay);
  LOG_INFO << prefix() << kThreadTag << "waitToConnect end";
  if (stopped_) return;

  recvBuffer_.clear();
  heardFromPeer_ = false;
  unansweredPings_ = 0;
  lastError_ = connection_.connect();
  LOG_INFO << prefix() << kThreadTag << "connect to server:" << name_ << " result:" << lastError_
           << ":" << connectionErrorName(lastError_);
}

void ConnectionSession::sendPing() {
  const bool written = doSend(callback_.genPingData());
  if (written) {
    lastPingTime_ = Clock::now();
    ++unansweredPings_;
  }
  LOG_INFO << prefix() << "[ping]send ping package to server:" << name_ << "result:" << written;
}

}  // namespace lvrx
