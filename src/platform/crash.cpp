/*
 * Turns a hardware fault into one report and then lets the signal take its earlier course. Setting
 * the first observer installs the handler, and the lookups that could lock are done at that time
 * rather than in the signal. On a fault, WebAssembly's own traps are passed over, one thread
 * claims the report through an atomic state, and the observers get the filled crash in stage
 * order. The previous action is then restored for that signal. Each thread needs its own spare
 * stack, because an overflowed stack has no room for the handler.
 */
#include "platform/crash.h"

#include <dlfcn.h>
#include <poll.h>

#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <csignal>
#include <memory>
#include <mutex>

#include "platform/callstack.h"
#include "platform/file.h"

namespace lvrx::platform {
namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// v8::TryHandleWebAssemblyTrapPosix. The host checks WebAssembly's memory bounds by letting the
// access fault, and such a fault is no crash.
constexpr char kWasmTrapHandlerName[] = "_ZN2v829TryHandleWebAssemblyTrapPosixEiP9siginfo_tPv";
using WasmTrapHandler = bool (*)(int, siginfo_t*, void*);

// Moves only forward, so a fault that comes after Done skips the report and goes straight to the
// previous action.
enum class Report { NotBegun, Running, Done };

std::array<std::atomic<CrashObserver>, 2> observers;  // By CrashStage.
std::array<struct sigaction, NSIG> previousActions;
WasmTrapHandler handleWasmTrap = nullptr;
std::atomic<Report> report = Report::NotBegun;
std::chrono::seconds utcOffset;  // Taken at installation, since localtime_r() locks.

class SpareStack {
 public:
  SpareStack() {
    stack_t current;
    // A thread that already has an alternate stack keeps it. memory_ then stays null, which tells
    // the destructor to leave that stack alone.
    if (sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE)) return;
    memory_ = std::make_unique_for_overwrite<char[]>(kSize);
    const stack_t spare{.ss_sp = memory_.get(), .ss_size = kSize};
    sigaltstack(&spare, nullptr);
  }

  ~SpareStack() {
    const stack_t none{.ss_flags = SS_DISABLE};
    // Must come before memory_ is freed, which happens after this body, or the kernel would keep a
    // pointer to freed memory.
    if (memory_) sigaltstack(&none, nullptr);
  }

 private:
  static constexpr size_t kSize = 256 * 1024;
  std::unique_ptr<char[]> memory_;
};

std::tm localTimeNow() {
  using namespace std::chrono;
  // The offset is added before the split into date and time, so the date rolls over too: 23:30 UTC
  // with an offset of 3600 seconds becomes 00:30 of the next day.
  const auto now = floor<seconds>(system_clock::now()) + utcOffset;
  const year_month_day date(floor<days>(now));
  const hh_mm_ss time(now - floor<days>(now));
  return {.tm_sec = static_cast<int>(time.seconds().count()),
          .tm_min = static_cast<int>(time.minutes().count()),
          .tm_hour = static_cast<int>(time.hours().count()),
          .tm_mday = static_cast<int>(unsigned{date.day()}),
          .tm_mon = static_cast<int>(unsigned{date.month()}) - 1,
          .tm_year = int{date.year()} - 1900};
}

MemoryUsage memoryUsage() {
  std::array<char, 4096> buffer;
  File file("/proc/self/status", File::Mode::Read);
  const std::string_view status(buffer.data(), file.read(buffer).value_or(0));
  // Takes the first number after the label, so "VmRSS: 20480 kB" gives 20. A missing label or a
  // failed read gives 0.
  const auto mebibytes = [&](std::string_view label) {
    uint64_t kibibytes = 0;
    const size_t digits = status.find_first_of("0123456789", status.find(label));
    if (digits != status.npos) std::from_chars(&status[digits], status.end(), kibibytes);
    return kibibytes / 1024;
  };
  return {mebibytes("VmRSS:"), mebibytes("VmHWM:"), mebibytes("VmSize:"), mebibytes("VmPeak:")};
}

// Only the first fault is reported. Other faulting threads wait, lest they end the process early.
void reportOnce(int signal, const void* faultAddress, const void* handlerReturn) {
  // The exchange succeeds for one thread alone. The others sleep in poll() without descriptors,
  // which a signal handler may call, unlike waiting on a mutex.
  if (Report expected = Report::NotBegun;
      !report.compare_exchange_strong(expected, Report::Running)) {
    while (report != Report::Done) poll(nullptr, 0, /*timeout=*/10);
    return;
  }
  Crash crash{.signal = signal,
              .faultAddress = reinterpret_cast<uintptr_t>(faultAddress),
              .localTime = localTimeNow(),
              .memory = memoryUsage()};
  crash.frames = walkCallStack(handlerReturn);  // Last: its symbol tables would count as memory.
  for (const CrashObserver observer : observers) {
    if (observer) observer(crash);
  }
  report = Report::Done;
}

void onFault(int signal, siginfo_t* info, void* context) {
  if (handleWasmTrap && handleWasmTrap(signal, info, context)) return;

  // A code of zero or less marks a signal sent by a process, such as with kill(). It carries no
  // fault address, and no instruction will fault again, so the signal is raised anew below. Being
  // blocked while this handler runs, it arrives on return.
  const bool wasSent = info->si_code <= 0;
  reportOnce(signal, wasSent ? nullptr : info->si_addr, __builtin_return_address(0));

  // On return the instruction faults again, now into the previous handler or the default action.
  sigaction(signal, &previousActions[signal], nullptr);
  if (wasSent) raise(signal);
}

void installHandler() {
  prepareCallStackWalk();
  // Null when no loaded module exports the symbol; onFault() then treats every fault as a crash.
  handleWasmTrap = reinterpret_cast<WasmTrapHandler>(dlsym(RTLD_DEFAULT, kWasmTrapHandlerName));
  const std::time_t now = std::time(nullptr);
  if (std::tm local; localtime_r(&now, &local)) utcOffset = std::chrono::seconds(local.tm_gmtoff);

  struct sigaction action = {};
  action.sa_sigaction = onFault;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  // With these blocked, a fault inside the handler ends the process at once.
  sigemptyset(&action.sa_mask);
  for (const int signal : kFaultSignals) sigaddset(&action.sa_mask, signal);
  for (const int signal : kFaultSignals) sigaction(signal, &action, &previousActions[signal]);
}

}  // namespace

void setCrashObserver(CrashStage stage, CrashObserver observer) {
  // Stored before the handler is installed, so that even the first fault finds its observer.
  observers[static_cast<size_t>(stage)] = observer;
  prepareThreadForCrashes();
  static std::once_flag installed;
  std::call_once(installed, installHandler);
}

// Built on a thread's first call and destroyed when the thread ends; further calls do nothing.
void prepareThreadForCrashes() { thread_local const SpareStack stack; }

}  // namespace lvrx::platform
