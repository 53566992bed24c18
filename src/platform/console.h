#pragma once

#include <chrono>
#include <string_view>

namespace lvrx::platform {

// How long one write waits for a console reader that lags behind before it drops the rest.
inline constexpr std::chrono::milliseconds kConsoleWait(100);

// Writes to standard output or standard error past the C library's buffer and lock, in pieces of
// at most PIPE_BUF bytes, and never holds the caller up on a reader that has stopped reading: a
// piece that finds no room within kConsoleWait is dropped with the rest of the call. Once a call
// has dropped bytes, later calls take only what fits at once until one gets through whole.
// A terminal, a file or a reader that keeps up gets every byte, in order. Thread-safe.
void writeStandardOutput(std::string_view bytes);
void writeStandardError(std::string_view bytes);

// The same rule without the lock that keeps threads' pieces apart. Safe in a signal handler.
void writeStandardOutputFromSignal(std::string_view bytes);

}  // namespace lvrx::platform
