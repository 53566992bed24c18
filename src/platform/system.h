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

// The variable's value, or `fallback` when it is unset or empty.
std::string getEnvOr(const char* name, std::string_view fallback);

std::string userName();
std::string hostName();
bool terminalSupportsColor();

// Fills `bytes` from the system's secure generator.
void fillRandom(std::span<uint8_t> bytes);

// A block in a mapping of its own, which goes back to the system the moment it is unmapped, for
// blocks of a mebibyte or more: the allocator would keep such a block in the arena of the thread
// that freed it. Null when the system has no memory left.
void* mapMemory(size_t size);
void unmapMemory(void* block, size_t size);

}  // namespace lvrx::platform
