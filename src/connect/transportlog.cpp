#include "connect/transportlog.h"

#include <span>

#include "connect/sessionlog.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

// Both tables are indexed by value.
constexpr std::string_view kErrorNames[] = {
    "ConnNoError",
    "ConnStreamError",
    "ConnStreamVersionError",
    "ConnStreamClosed",
    "ConnProxyAuthRequired",
    "ConnProxyAuthFailed",
    "ConnProxyNoSupportedAuth",
    "ConnIoError",
    "ConnParseError",
    "ConnConnectionRefused",
    "ConnDnsError",
    "ConnOutOfMemory",
    "ConnNoSupportedAuth",
    "ConnTlsFailed",
    "ConnTlsNotAvailable",
    "ConnCompressionFailed",
    "ConnAuthenticationFailed",
    "ConnUserDisconnected",
    "ConnNotConnected",
};
static_assert(std::size(kErrorNames) == gloox::ConnNotConnected + 1);

constexpr std::string_view kOriginNames[] = {"FromConn", "FromDisConn", "FromSend", "FromRecv"};

std::string_view nameAt(std::span<const std::string_view> names, size_t index) {
  return index < names.size() ? names[index] : "";
}

std::string_view levelTag(gloox::LogLevel level) {
  if (level == gloox::LogLevelDebug) return "(D)";
  return level == gloox::LogLevelWarning ? "(W)" : "(E)";
}

}  // namespace

std::string_view connectionErrorName(gloox::ConnectionError error) {
  return nameAt(kErrorNames, error);
}

std::string_view disconnectOriginName(DisconnectOrigin origin) {
  return nameAt(kOriginNames, static_cast<size_t>(origin));
}

void LogHandlerImpl::handleLog(gloox::LogLevel level, gloox::LogArea, const std::string& message) {
  LOG_INFO << SessionPrefix{prefix_} << "gloox" << levelTag(level) << message;
}

}  // namespace lvrx
