#pragma once

#include <gloox/loghandler.h>
#include <gloox/logsink.h>

#include <string>
#include <string_view>

namespace lvrx {

// The operation that noticed the loss of a connection.
enum class DisconnectOrigin { FromConn, FromDisConn, FromSend, FromRecv };

// For log lines; "" for a value without a name.
std::string_view connectionErrorName(gloox::ConnectionError error);
std::string_view disconnectOriginName(DisconnectOrigin origin);

// Writes the transport's diagnostics to the program log as lines of a session.
class LogHandlerImpl : public gloox::LogHandler {
 public:
  void setPrefix(std::string packetId) { prefix_ = std::move(packetId); }
  void handleLog(gloox::LogLevel level, gloox::LogArea area, const std::string& message) override;

 private:
  std::string prefix_;
};

class LogSinkImpl : public gloox::LogSink {
 public:
  LogSinkImpl() { registerLogHandler(gloox::LogLevelDebug, gloox::LogAreaAll, &handler_); }

  void setPrefix(std::string packetId) { handler_.setPrefix(std::move(packetId)); }

 private:
  LogHandlerImpl handler_;
};

}  // namespace lvrx
