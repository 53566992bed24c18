#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lvrx::platform {

// Both are safe in a signal handler.
uint32_t currentProcessId();
uint32_t currentThreadId();

// The variable's value, or `fallback` when it is unset or empty. The engine's own settings are read
// through common/settings.h.
std::string getEnvOr(const char* name, std::string_view fallback);

// The machine's name, as the system gives it; empty if it gives none.
std::string hostName();
// Whether TERM names a terminal that shows the log's colours.
bool terminalSupportsColor();

// Fills `bytes` from the system's secure generator.
void fillRandom(std::span<uint8_t> bytes);

// A block in a mapping of its own, which goes back to the system the moment it is unmapped, for
// blocks of a mebibyte or more: the allocator would keep such a block in the arena of the thread
// that freed it. Null when the system has no memory left.
void* mapMemory(size_t size);
void unmapMemory(void* block, size_t size);

}  // namespace lvrx::platform
