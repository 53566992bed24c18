#pragma once

#include <gloox/connectiontcpclient.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "connect/sessiontimings.h"
#include "connect/transportlog.h"

namespace lvrx {

// gloox's TCP client, made safe to live in another program's process. The stock one aborts on a
// descriptor above 1023, raises SIGPIPE, and can block without limit.
//
// One thread drives connect() and recv(), and only it runs the handler's callbacks; each loss is
// reported once, with the socket already closed. Any thread may call the other operations.
class TcpConnection : public gloox::ConnectionTCPClient {
 public:
  TcpConnection(gloox::ConnectionDataHandler& handler, const gloox::LogSink& log,
                const std::string& host, uint16_t port, const SessionTimings& timings);
  ~TcpConnection() override;

  gloox::ConnectionError connect() override;
  gloox::ConnectionError recv(int timeoutMicroseconds) override;

  // Whole writes do not interleave. A failed one breaks the connection.
  bool send(const std::string& data) override;

  // Breaks the connection: nothing more is read, and recv() reports the loss.
  void fail(gloox::ConnectionError error, DisconnectOrigin origin);
  void disconnect() override { fail(gloox::ConnUserDisconnected, DisconnectOrigin::FromDisConn); }

  // Lets go of the socket without a report.
  void cleanup() override;

  // The base class's state() and socket() are not kept up, as they cannot be read safely.
  gloox::ConnectionState connectState() const { return state_; }
  int socketNumber() const;

  // What noticed the latest loss. Only for the driving thread.
  DisconnectOrigin lossOrigin() const { return lossOrigin_; }

 private:
  struct Loss {
    gloox::ConnectionError error;
    DisconnectOrigin origin;
  };
  class Stream;

  std::shared_ptr<Stream> currentStream() const;
  gloox::ConnectionError report(Loss loss);

  const SessionTimings timings_;
  mutable std::mutex mutex_;
  std::shared_ptr<Stream> stream_;  // Shared, so that a descriptor is never closed while in use.
  std::atomic<gloox::ConnectionState> state_ = gloox::StateDisconnected;
  DisconnectOrigin lossOrigin_ = DisconnectOrigin::FromConn;
};

}  // namespace lvrx
