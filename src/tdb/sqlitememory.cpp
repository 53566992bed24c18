/*
 * Supplies SQLite's allocator: large blocks are mapped, the others come from malloc. Each block
 * carries its size in the prefix before the address that SQLite holds, and that size alone tells
 * `release` and `reallocate` where the block came from. Allocation, resizing and release must
 * therefore all decide through `isLarge`.
 */
#include "tdb/sqlitememory.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/system.h"

namespace sqlitedb {
namespace {

constexpr size_t kLargeBlock = 1 << 20;
// Each block starts with its size; SQLite asks for 8-byte alignment.
constexpr size_t kPrefix = sizeof(uint64_t);

size_t& sizeOf(void* block) {
  return *reinterpret_cast<size_t*>(static_cast<char*>(block) - kPrefix);
}

// The prefix counts: a request of 1048568 bytes reaches the limit of 1048576 and is mapped, one of
// 1048567 is not.
bool isLarge(size_t size) { return size + kPrefix >= kLargeBlock; }

void* allocate(int requested) {
  const size_t size = std::max(requested, 0);
  void* base =
      isLarge(size) ? lvrx::platform::mapMemory(size + kPrefix) : std::malloc(size + kPrefix);
  if (!base) return nullptr;
  void* block = static_cast<char*>(base) + kPrefix;
  sizeOf(block) = size;
  return block;
}

void release(void* block) {
  if (!block) return;
  const size_t size = sizeOf(block);
  void* base = static_cast<char*>(block) - kPrefix;
  if (isLarge(size)) {
    lvrx::platform::unmapMemory(base, size + kPrefix);
  } else {
    std::free(base);
  }
}

void* reallocate(void* block, int requested) {
  const size_t size = std::max(requested, 0);
  const size_t old = sizeOf(block);
  if (!isLarge(old) && !isLarge(size)) {
    void* base = std::realloc(static_cast<char*>(block) - kPrefix, size + kPrefix);
    if (!base) return nullptr;
    block = static_cast<char*>(base) + kPrefix;
    sizeOf(block) = size;
    return block;
  }
  // A block that is or becomes large moves by copying, since `realloc` knows only malloc's blocks.
  // The old one is released last, so a failed allocation leaves it valid, as SQLite expects.
  void* moved = allocate(requested);
  if (!moved) return nullptr;
  std::memcpy(moved, block, std::min(old, size));
  release(block);
  return moved;
}

int sizeOfBlock(void* block) { return static_cast<int>(sizeOf(block)); }

// 13 gives 20, which the mask cuts to 16; 16 stays 16.
int roundUp(int size) { return (size + 7) & ~7; }

int start(void*) { return SQLITE_OK; }

void stop(void*) {}

}  // namespace

void placeLargeBlocksInOwnMappings() {
  static std::once_flag once;
  std::call_once(once, [] {
    static const sqlite3_mem_methods kMethods{allocate, release, reallocate, sizeOfBlock,
                                              roundUp,  start,   stop,       nullptr};
    // Refused once SQLite has started; its own allocator then stays.
    sqlite3_config(SQLITE_CONFIG_MALLOC, &kMethods);
  });
}

}  // namespace sqlitedb
