#include "platform/tcpsocket.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <utility>

namespace lvrx::platform {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// False on time-out. An error on the socket counts as ready: the next call reports it.
bool waitUntilReady(int descriptor, short events, milliseconds timeout) {
  const auto deadline = steady_clock::now() + timeout;
  pollfd request{.fd = descriptor, .events = events};
  for (;;) {
    const auto left = std::chrono::ceil<milliseconds>(deadline - steady_clock::now());
    const int ready = poll(&request, 1, static_cast<int>(std::max(left, milliseconds(0)).count()));
    if (ready >= 0 || errno != EINTR) return ready != 0;
  }
}

bool connectTo(int descriptor, const addrinfo& address, milliseconds timeout) {
  if (::connect(descriptor, address.ai_addr, address.ai_addrlen) == 0) return true;
  if (errno != EINPROGRESS || !waitUntilReady(descriptor, POLLOUT, timeout)) return false;
  int error = 0;
  socklen_t size = sizeof error;
  return getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

bool mayRetry() { return errno == EAGAIN || errno == EINTR; }

// A peer that vanished without a close (a host that slept, a NAT that forgot the link) is reported
// as a failed read within about a minute: probes after 20 idle seconds, and at most 50 seconds for
// anything unanswered.
void watchForDeadPeer(int descriptor) {
  const int on = 1, idleSeconds = 20, probeSeconds = 10, probes = 3;
  const unsigned int userTimeoutMs = 50'000;
  setsockopt(descriptor, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
  setsockopt(descriptor, IPPROTO_TCP, TCP_KEEPIDLE, &idleSeconds, sizeof idleSeconds);
  setsockopt(descriptor, IPPROTO_TCP, TCP_KEEPINTVL, &probeSeconds, sizeof probeSeconds);
  setsockopt(descriptor, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
  setsockopt(descriptor, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeoutMs, sizeof userTimeoutMs);
}

}  // namespace

bool waitUntilReadable(int descriptor, milliseconds timeout) {
  return waitUntilReady(descriptor, POLLIN, timeout);
}

TcpSocket::ConnectResult TcpSocket::connect(const std::string& host, uint16_t port,
                                            milliseconds timeout) {
  const addrinfo hints{.ai_flags = AI_NUMERICSERV, .ai_socktype = SOCK_STREAM};
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) {
    return ConnectResult::UnknownHost;
  }
  const std::unique_ptr<addrinfo, void (*)(addrinfo*)> addresses(found, freeaddrinfo);

  for (const addrinfo* address = found; address; address = address->ai_next) {
    descriptor_ = socket(address->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor_ >= 0 && connectTo(descriptor_, *address, timeout)) {
      const int on = 1;
      setsockopt(descriptor_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
      watchForDeadPeer(descriptor_);
      return ConnectResult::Connected;
    }
    close();
  }
  return ConnectResult::Failed;
}

TcpSocket::ReadResult TcpSocket::read(std::span<char> buffer, milliseconds timeout) {
  if (!waitUntilReady(descriptor_, POLLIN, timeout)) return {ReadStatus::Nothing};
  const ssize_t count = recv(descriptor_, buffer.data(), buffer.size(), 0);
  if (count > 0) return {ReadStatus::Data, static_cast<size_t>(count)};
  if (count == 0) return {ReadStatus::Closed};
  return {mayRetry() ? ReadStatus::Nothing : ReadStatus::Failed};
}

bool TcpSocket::write(std::string_view bytes, milliseconds stallLimit) {
  while (!bytes.empty()) {
    const ssize_t count = send(descriptor_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (count >= 0) {
      bytes.remove_prefix(static_cast<size_t>(count));
    } else if (!mayRetry() || !waitUntilReady(descriptor_, POLLOUT, stallLimit)) {
      return false;
    }
  }
  return true;
}

void TcpSocket::shutdown() { ::shutdown(descriptor_, SHUT_RDWR); }

void TcpSocket::close() {
  if (descriptor_ >= 0) ::close(std::exchange(descriptor_, -1));
}

}  // namespace lvrx::platform
