#include "platform/console.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <mutex>

namespace lvrx::platform {
namespace {

using Clock = std::chrono::steady_clock;

// A console that dropped bytes. Written and read by signal handlers too, hence lock-free.
struct Console {
  int descriptor;
  std::atomic<bool> stalled = false;
};

Console standardOutput{STDOUT_FILENO};
Console standardError{STDERR_FILENO};

// Two threads that both saw room for one piece would otherwise both write, and the second could
// block on a full pipe.
std::mutex consoleMutex;

int millisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<int64_t>(left.count(), 0));
}

enum class Outcome { Done, NoRoom, Broken };

// Waits until `deadline` for room for a piece of PIPE_BUF bytes. A pipe or socket that polls
// writable takes that much without blocking.
Outcome waitForRoom(int descriptor, Clock::time_point deadline) {
  while (true) {
    pollfd writable{.fd = descriptor, .events = POLLOUT};
    const int ready = poll(&writable, 1, millisecondsUntil(deadline));
    if (ready > 0) {
      return (writable.revents & (POLLERR | POLLHUP | POLLNVAL)) ? Outcome::Broken : Outcome::Done;
    }
    if (ready == 0) return Outcome::NoRoom;
    if (errno != EINTR) return Outcome::Broken;
  }
}

// Writes one piece. A socket is asked not to block at all, so that not even a writer outside this
// process that fills it can hold the caller up.
Outcome writePiece(int descriptor, std::string_view& bytes) {
  const size_t size = std::min<size_t>(bytes.size(), PIPE_BUF);
  ssize_t count = send(descriptor, bytes.data(), size, MSG_DONTWAIT | MSG_NOSIGNAL);
  if (count < 0 && errno == ENOTSOCK) count = write(descriptor, bytes.data(), size);
  if (count >= 0) {
    bytes.remove_prefix(count);
    return Outcome::Done;
  }
  // A non-blocking pipe can refuse a piece that poll() found room for when others write too.
  return errno == EAGAIN || errno == EINTR ? Outcome::NoRoom : Outcome::Broken;
}

void writeConsole(Console& console, std::string_view bytes) {
  if (bytes.empty()) return;
  const auto deadline = Clock::now() + (console.stalled ? Clock::duration::zero() : kConsoleWait);
  while (!bytes.empty()) {
    Outcome outcome = waitForRoom(console.descriptor, deadline);
    if (outcome == Outcome::Done) outcome = writePiece(console.descriptor, bytes);
    if (outcome == Outcome::Broken || (outcome == Outcome::NoRoom && Clock::now() >= deadline)) {
      console.stalled = true;
      return;
    }
  }
  console.stalled = false;
}

}  // namespace

void writeStandardOutput(std::string_view bytes) {
  const std::lock_guard lock(consoleMutex);
  writeConsole(standardOutput, bytes);
}

void writeStandardError(std::string_view bytes) {
  const std::lock_guard lock(consoleMutex);
  writeConsole(standardError, bytes);
}

void writeStandardOutputFromSignal(std::string_view bytes) { writeConsole(standardOutput, bytes); }

}  // namespace lvrx::platform
