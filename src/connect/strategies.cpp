#include "connect/strategies.h"

#include <algorithm>

#include "tlog/log.h"

namespace lvrx {

using namespace std::chrono_literals;

std::chrono::milliseconds ReconnectStrategy::getNextDelay() {
  constexpr int kAttemptsPerStep = 10;
  constexpr auto kStep = 1s;
  constexpr auto kLongest = 6s;
  const int earlier = attempts_++;
  return earlier == 0 ? 0s : std::min(kStep * (earlier / kAttemptsPerStep + 1), kLongest);
}

std::chrono::milliseconds ReconnectStrategy::getNextTryConnectStrategy(
    gloox::ConnectionError lastError, DisconnectOrigin origin) {
  const auto delay = getNextDelay();
  LOG_INFO << "getNextTryConnectStrategy last connect error:" << connectionErrorName(lastError)
           << " from:" << disconnectOriginName(origin)
           << " need try reconnect:1 next reconnect time:" << delay.count();
  return delay;
}

std::chrono::milliseconds PingStrategy::getNextDelay() {
  constexpr std::chrono::seconds kIntervals[] = {5s, 10s, 10s, 30s, 30s, 30s, 55s};
  return kIntervals[std::min(pings_++, std::size(kIntervals) - 1)];
}

}  // namespace lvrx
