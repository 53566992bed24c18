#include "platform/freememory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <thread>

namespace lvrx::platform {
namespace {

// Trims once no request has come for a while, so that a burst of large texts costs one trim.
class IdleTrimmer {
 public:
  // Never destroyed: its thread may still wait when the exit handlers run.
  static IdleTrimmer& instance() {
    static IdleTrimmer& trimmer = *new IdleTrimmer;
    return trimmer;
  }

  void request() {
    {
      const std::lock_guard lock(mutex_);
      due_ = std::chrono::steady_clock::now() + kQuietAfterWork;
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
      // Drops the free pages inside every arena, and the free top of the JavaScript thread's.
      malloc_trim(0);
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<std::chrono::steady_clock::time_point> due_;
  std::thread thread_;
};

// The top of a thread's arena lies in a heap of at most 64 MiB, and requests of halving sizes from
// half of that cover all but the last rung of any free space there.
constexpr size_t kLargestRung = size_t{32} << 20;
constexpr size_t kSmallestRung = size_t{256} << 10;
constexpr size_t kRungs = std::bit_width(kLargestRung / kSmallestRung);

// What a block is cut down to before it is freed. A block that the library mapped on its own goes
// back to the system either way, but freed at its full size it would raise the library's mapping
// threshold for the whole process; cut to a page it cannot. A page is also too large for the
// thread's cache of small blocks, so a cut block joins the free space beside it when freed.
constexpr size_t kStub = 4096;

// How many times large work was announced, in all and when this thread last handed memory back.
std::atomic<uint64_t> largeWorkAnnounced{0};
thread_local uint64_t announcedAtLastRelease = 0;

// The pages that lie wholly inside the block go back to the system, and read as zeros when next
// touched. The block is ours until it is freed, so this takes nothing from the library.
void dropPages(void* block, size_t size) {
  const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto begin = (reinterpret_cast<uintptr_t>(block) + page - 1) & ~(page - 1);
  const auto end = (reinterpret_cast<uintptr_t>(block) + size) & ~(page - 1);
  if (begin < end) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_DONTNEED);
}

}  // namespace

// The library serves a request from the top of the calling thread's arena whenever the top can
// hold it, before it thinks of a mapping, so blocks taken largest first cover the free top
// (a request that it cannot hold takes what is left of it and grows the arena, or is mapped).
// Freed smallest first, each block joins the free space above it, and the top is whole again,
// with its pages given back.
void releaseOwnFreeMemory() {
  std::array<void*, kRungs> blocks{};
  size_t size = kLargestRung;
  for (void*& block : blocks) {
    block = std::malloc(size);
    if (block) dropPages(block, size);
    size /= 2;
  }
  for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) {
    if (!*block) continue;
    void* const stub = std::realloc(*block, kStub);
    std::free(stub ? stub : *block);
  }
}

void releaseFreeMemorySoon() {
  largeWorkAnnounced.fetch_add(1, std::memory_order_relaxed);
  IdleTrimmer::instance().request();
}

void releaseOwnFreeMemoryIfDue() {
  const uint64_t announced = largeWorkAnnounced.load(std::memory_order_relaxed);
  if (announced == announcedAtLastRelease) return;
  announcedAtLastRelease = announced;
  releaseOwnFreeMemory();
  // The free pages inside every arena, which the blocks above do not reach.
  malloc_trim(0);
}

}  // namespace lvrx::platform
