#include "connect/tcpconnection.h"

#include <array>
#include <optional>

#include "platform/tcpsocket.h"

namespace lvrx {
namespace {

using platform::TcpSocket;

constexpr size_t kChunkSize = 64 * 1024;

}  // namespace

// One socket, from its connect to its loss.
class TcpConnection::Stream : public TcpSocket {
 public:
  bool writeWhole(std::string_view bytes, std::chrono::milliseconds stallLimit) {
    std::lock_guard lock(writeMutex_);
    if (write(bytes, stallLimit)) return true;
    // Still under the lock, so that no other frame follows the partial one.
    fail({gloox::ConnIoError, DisconnectOrigin::FromSend});
    return false;
  }

  // The first loss stands.
  void fail(Loss loss) {
    std::lock_guard lock(lossMutex_);
    if (!loss_) loss_ = loss;
    shutdown();
  }

  std::optional<Loss> loss() const {
    std::lock_guard lock(lossMutex_);
    return loss_;
  }

 private:
  std::mutex writeMutex_;
  mutable std::mutex lossMutex_;
  std::optional<Loss> loss_;
};

TcpConnection::TcpConnection(gloox::ConnectionDataHandler& handler, const gloox::LogSink& log,
                             const std::string& host, uint16_t port, const SessionTimings& timings)
    : ConnectionTCPClient(&handler, log, host, port), timings_(timings) {}

TcpConnection::~TcpConnection() = default;

gloox::ConnectionError TcpConnection::connect() {
  if (state_ == gloox::StateConnected) return gloox::ConnNoError;
  state_ = gloox::StateConnecting;
  auto stream = std::make_shared<Stream>();
  const auto result = stream->connect(server(), static_cast<uint16_t>(port()), timings_.connect);
  if (result != TcpSocket::ConnectResult::Connected) {
    const bool unknown = result == TcpSocket::ConnectResult::UnknownHost;
    m_logInstance.err(gloox::LogAreaClassConnectionTCPClient,
                      server() + (unknown ? ": host not found" : ": connection refused"));
    return report(
        {unknown ? gloox::ConnDnsError : gloox::ConnConnectionRefused, DisconnectOrigin::FromConn});
  }
  {
    std::lock_guard lock(mutex_);
    stream_ = std::move(stream);
    state_ = gloox::StateConnected;
  }
  m_handler->handleConnect(this);
  return gloox::ConnNoError;
}

gloox::ConnectionError TcpConnection::recv(int timeoutMicroseconds) {
  auto stream = currentStream();
  if (!stream) return gloox::ConnNotConnected;

  std::array<char, kChunkSize> chunk;
  const std::chrono::microseconds timeout(timeoutMicroseconds);
  const auto [status, count] =
      stream->read(chunk, std::chrono::ceil<std::chrono::milliseconds>(timeout));
  if (status == TcpSocket::ReadStatus::Data) {
    m_handler->handleReceivedData(this, std::string(chunk.data(), count));
  } else if (status != TcpSocket::ReadStatus::Nothing) {
    const bool closed = status == TcpSocket::ReadStatus::Closed;
    stream->fail(
        {closed ? gloox::ConnStreamClosed : gloox::ConnIoError, DisconnectOrigin::FromRecv});
  }

  const auto loss = stream->loss();
  stream.reset();
  return loss ? report(*loss) : gloox::ConnNoError;
}

bool TcpConnection::send(const std::string& data) {
  const auto stream = currentStream();
  return stream && stream->writeWhole(data, timings_.sendStall);
}

void TcpConnection::fail(gloox::ConnectionError error, DisconnectOrigin origin) {
  if (const auto stream = currentStream()) stream->fail({error, origin});
}

void TcpConnection::cleanup() {
  std::lock_guard lock(mutex_);
  state_ = gloox::StateDisconnected;
  stream_.reset();
}

int TcpConnection::socketNumber() const {
  const auto stream = currentStream();
  return stream ? stream->descriptor() : -1;
}

std::shared_ptr<TcpConnection::Stream> TcpConnection::currentStream() const {
  std::lock_guard lock(mutex_);
  return stream_;
}

gloox::ConnectionError TcpConnection::report(Loss loss) {
  cleanup();
  lossOrigin_ = loss.origin;
  m_handler->handleDisconnect(this, loss.error);
  return loss.error;
}

}  // namespace lvrx
