#include "platform/system.h"

#include <malloc.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace lvrx::platform {

uint32_t currentProcessId() { return getpid(); }

uint32_t currentThreadId() { return gettid(); }

std::string getEnvOr(const char* name, std::string_view fallback) {
  const char* value = std::getenv(name);
  return std::string(value && *value ? value : fallback);
}

std::string userName() { return getEnvOr("USERNAME", "user"); }

std::string hostName() { return getEnvOr("COMPUTERNAME", "unknown-host"); }

bool terminalSupportsColor() {
  constexpr std::string_view kColorTerminals[] = {
      "xterm", "xterm-color", "xterm-256color", "screen", "screen-256color", "linux", "cygwin"};
  return std::ranges::count(kColorTerminals, getEnvOr("TERM", "")) > 0;
}

void fillRandom(std::span<uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t count = TEMP_FAILURE_RETRY(getrandom(bytes.data(), bytes.size(), 0));
    if (count < 0) throw std::system_error(errno, std::generic_category(), "getrandom");
    bytes = bytes.subspan(count);
  }
}

// glibc keeps freed blocks of its arenas for reuse, so a burst of large texts would otherwise stay
// resident for good.
void releaseFreeMemory() { malloc_trim(0); }

// glibc otherwise raises its mapping threshold to the size of each mapped block that is freed (up
// to 32 MiB), after which large texts come from the arenas of the threads that receive, index and
// answer them, and stay there when freed until something trims.
void returnLargeBlocksWhenFreed() {
  constexpr int kLargeBlock = 1 << 20;
  mallopt(M_MMAP_THRESHOLD, kLargeBlock);
}

}  // namespace lvrx::platform
