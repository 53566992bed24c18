#pragma once

#include <cstdint>
#include <ctime>
#include <span>
#include <string_view>

// The process's one handler of hardware faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL). It tells its
// observers and then lets the process die by the signal, as it would have without the handler.
namespace lvrx::platform {

// What cannot be looked up stays "N/A".
struct CrashFrame {
  uintptr_t address = 0;
  uintptr_t offset = 0;  // Of `address` in the module, as addr2line takes it.
  std::string_view module = "N/A";
  std::string_view symbol = "N/A";
  std::string_view file = "N/A";
  std::string_view line = "N/A";
};

struct MemoryUsage {
  uint64_t residentMiB = 0;
  uint64_t peakResidentMiB = 0;
  uint64_t virtualMiB = 0;
  uint64_t peakVirtualMiB = 0;
};

struct Crash {
  int signal = 0;
  uintptr_t faultAddress = 0;
  std::tm localTime{};
  std::span<const CrashFrame> frames;  // Of the faulting thread, innermost first.
  MemoryUsage memory;
};

// Runs inside the signal handler, so it must neither allocate nor lock: it formats with SignalText
// and writes with File.
using CrashObserver = void (*)(const Crash&);

// In the order in which they are told.
enum class CrashStage { Log, Dump };

// Sets the observer of a stage, installing the signal handler on first use.
void setCrashObserver(CrashStage stage, CrashObserver observer);

// Gives the calling thread a spare stack, without which its stack overflow goes unreported.
void prepareThreadForCrashes();

}  // namespace lvrx::platform
