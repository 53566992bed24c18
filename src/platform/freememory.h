#pragma once

#include <chrono>
#include <cstddef>

// How the engine hands back the memory that its large texts leave with the C library, without
// changing any of the library's settings: the host's own allocations behave as they would in a
// process without the engine.
//
// The library keeps what is freed for reuse. It drops the free pages inside every arena when asked
// (malloc_trim), but the free space at the top of a thread's own arena it gives back only once that
// space passes a threshold that grows with the largest mapped block freed in the process, up to
// 64 MiB, and no trim reaches it. Only a thread that allocates from that arena can hand that space
// back.
namespace lvrx::platform {

// Work on a block of this many bytes or more counts as large: a frame, a payload or an answer
// this size leaves enough free memory behind it on the threads that took part to be worth handing
// back.
inline constexpr size_t kLargeWork = size_t{1} << 20;

// How long a thread that has run out of work waits before it calls releaseOwnFreeMemoryIfDue()
// again, for large work that ended on another thread in the meantime.
inline constexpr std::chrono::seconds kQuietAfterWork{1};

// Large work has begun or ended: each thread of the engine hands back the free memory of its own
// arena when it next runs out of work, and a thread of the engine's own trims the whole process's
// free memory once a second has passed without another such call. Cheap, and callable on any
// thread.
void releaseFreeMemorySoon();

// A thread of the engine calls it whenever it runs out of work, and again after kQuietAfterWork
// without work. After a call of releaseFreeMemorySoon() since this thread last got here, it does
// what releaseOwnFreeMemory() does and drops the free pages inside every arena, in a few
// milliseconds; otherwise it returns at once. The JavaScript thread needs neither: the trim above
// returns the whole of its arena.
void releaseOwnFreeMemoryIfDue();

// Hands back the free space at the top of the calling thread's own arena, now: for a thread that
// has let go of a large temporary and has more to do before it runs out of work.
void releaseOwnFreeMemory();

}  // namespace lvrx::platform
