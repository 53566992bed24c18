/*
 * Writes a crash report line by line straight to the files and the console, past the logger's
 * queues. `registerCrashHandler` publishes the targets through an atomic pointer, which the
 * handler reads anew for each line. Every line gets the usual FATAL prefix, whose origin is the
 * handler and not the place of the fault.
 */
#include "tlog/crashlog.h"

#include <atomic>
#include <mutex>
#include <set>

#include "platform/console.h"
#include "platform/crash.h"
#include "platform/file.h"
#include "tlog/lineformat.h"

namespace tlog {
namespace {

using namespace lvrx::platform;

constexpr std::string_view kStars = "***************************************";
constexpr size_t kMaxFieldLength = 1023;

std::atomic<const CrashTargets*> currentTargets = nullptr;

// A field of up to 1023 characters stays whole, since `substr` stops at its end; a longer one is
// cut.
std::string_view bounded(std::string_view field) { return field.substr(0, kMaxFieldLength); }

void writeLine(const CrashTargets& targets, std::string_view line) {
  File(targets.ownFile.c_str(), File::Mode::Append, File::Access::Private).write(line);
  File(targets.mainFile.c_str(), File::Mode::Append, File::Access::Private).write(line);
  if (!targets.console) return;
  if (targets.color) writeStandardOutputFromSignal(styleOf(LogLevel::Fatal).color);
  writeStandardOutputFromSignal(line);
  if (targets.color) writeStandardOutputFromSignal(kColorReset);
}

void ApplicationCrashHandler(const Crash& crash) {
  const Origin origin{__FILE__, __func__, __LINE__};
  const auto log = [&](const auto&... pieces) {
    SignalText line = logLinePrefix(LogLevel::Fatal, origin, crash.localTime);
    ((line << kStars) << ... << pieces) << "\n";
    writeLine(*currentTargets, line.view());
  };

  log("crash callstack Start", kStars);
  for (const CrashFrame& frame : crash.frames) {
    log(bounded(frame.symbol), "() : [", bounded(frame.module), "] (File: ", bounded(frame.file),
        " @Line ", frame.line, ")");
  }
  log("crash callstack End", kStars);
  const MemoryUsage& memory = crash.memory;
  log("current mem usage:", memory.residentMiB, "M,max mem usage:", memory.peakResidentMiB,
      "M,virtual mem:", memory.virtualMiB, "M,max virtual mem usage:", memory.peakVirtualMiB, "M");
}

}  // namespace

void registerCrashHandler(CrashTargets targets) {
  // Earlier targets are kept for good, since a fault may be reading them.
  static auto* const everUsed = new std::set<CrashTargets>;
  static std::mutex mutex;
  const std::lock_guard lock(mutex);
  // A set never moves its elements, so the pointer outlasts later inserts. Equal targets share one
  // entry, so switching back and forth adds none.
  currentTargets = &*everUsed->insert(std::move(targets)).first;
  // This comes after the pointer is stored, because the handler reads it without a null check.
  setCrashObserver(CrashStage::Log, ApplicationCrashHandler);
}

}  // namespace tlog
