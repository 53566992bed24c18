#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace lvrx::platform {

// Both are safe in a signal handler.
uint32_t currentProcessId();
uint32_t currentThreadId();

// The variable's value, or `fallback` when it is unset or empty.
std::string getEnvOr(const char* name, std::string_view fallback);

std::string userName();
std::string hostName();
bool terminalSupportsColor();

// Fills `bytes` from the system's secure generator.
void fillRandom(std::span<uint8_t> bytes);

// Hands memory that the allocator holds free back to the system, after a large temporary.
void releaseFreeMemory();

// Makes the allocator map every block of a mebibyte or more on its own, so that freeing it returns
// it to the system at once, on whichever thread it was freed. Once, at load.
void returnLargeBlocksWhenFreed();

}  // namespace lvrx::platform
