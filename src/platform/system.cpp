#include "platform/system.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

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

void* mapMemory(size_t size) {
  void* block = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return block == MAP_FAILED ? nullptr : block;
}

void unmapMemory(void* block, size_t size) { munmap(block, size); }

namespace {

// Trims once no request has come for a while, so that a burst of large texts costs one trim.
class IdleTrimmer {
 public:
  static constexpr std::chrono::seconds kQuiet{1};

  // Never destroyed: its thread may still wait when the exit handlers run.
  static IdleTrimmer& instance() {
    static IdleTrimmer& trimmer = *new IdleTrimmer;
    return trimmer;
  }

  void request() {
    {
      const std::lock_guard lock(mutex_);
      due_ = std::chrono::steady_clock::now() + kQuiet;
      if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
  }

 private:
  [[noreturn]] void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return due_.has_value(); });
      // A request while waiting moves the time on.
      const auto quietSinceDue = [this] { return std::chrono::steady_clock::now() >= *due_; };
      while (!wake_.wait_until(lock, *due_, quietSinceDue)) {
      }
      due_.reset();
      lock.unlock();
      // glibc keeps what its arenas free for reuse; this hands the free pages back.
      malloc_trim(0);
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<std::chrono::steady_clock::time_point> due_;
  std::thread thread_;
};

}  // namespace

void releaseFreeMemorySoon() { IdleTrimmer::instance().request(); }

// glibc otherwise raises its mapping threshold to the size of each mapped block that is freed (up
// to 32 MiB), after which large texts come from the arenas of the threads that receive, index and
// answer them, and stay there when freed until something trims.
void returnLargeBlocksWhenFreed() {
  constexpr int kLargeBlock = 1 << 20;
  mallopt(M_MMAP_THRESHOLD, kLargeBlock);
}

}  // namespace lvrx::platform
