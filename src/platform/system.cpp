/*
 * Thin wrappers over Linux calls that share no state and turn a failure into a value the caller
 * can test, except that missing random bytes throw.
 */
#include "platform/system.h"

#include <sys/mman.h>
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
  // A variable that is set but empty counts as unset.
  return std::string(value && *value ? value : fallback);
}

std::string hostName() {
  char name[256] = {};  // Linux allows 64 bytes.
  // The last byte stays zero, so the name is terminated even if it was cut.
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

// The terminal's type is the system's to say, not a setting of the engine's.
bool terminalSupportsColor() {
  constexpr std::string_view kColorTerminals[] = {
      "xterm", "xterm-color", "xterm-256color", "screen", "screen-256color", "linux", "cygwin"};
  // Compares whole names, so "xterm-mono" does not match.
  return std::ranges::count(kColorTerminals, getEnvOr("TERM", "")) > 0;
}

void fillRandom(std::span<uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t count = TEMP_FAILURE_RETRY(getrandom(bytes.data(), bytes.size(), 0));
    if (count < 0) throw std::system_error(errno, std::generic_category(), "getrandom");
    // getrandom() may deliver fewer bytes than asked, so the loop goes on with the rest.
    bytes = bytes.subspan(count);
  }
}

void* mapMemory(size_t size) {
  void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // mmap() reports failure with MAP_FAILED, which is not null.
  return block == MAP_FAILED ? nullptr : block;
}

void unmapMemory(void* block, size_t size) { munmap(block, size); }

}  // namespace lvrx::platform
