/*
 * Writes a crash as a short text file from inside the signal handler. Installation publishes the
 * folder through an atomic pointer and registers an observer, which names the file after the
 * crash's local time. The heading and each frame are built in buffers on the stack and written
 * straight to the file.
 */
#include "platform/crashdump.h"

#include <atomic>
#include <forward_list>

#include "platform/crash.h"
#include "platform/file.h"
#include "platform/signaltext.h"

namespace lvrx {
namespace {

using platform::SignalText;

std::atomic<const char*> dumpFolder;

platform::File createDumpFile(const std::tm& time) {
  constexpr int kFirstYear = 1900;
  SignalText path;
  path << dumpFolder.load() << "/crash_" << time.tm_year + kFirstYear << "-";
  // tm_mon counts from 0, so month 2 and day 5 give "03-05_".
  path.twoDigits(time.tm_mon + 1) << "-";
  path.twoDigits(time.tm_mday) << "_";
  path.twoDigits(time.tm_hour) << "-";
  path.twoDigits(time.tm_min) << "-";
  path.twoDigits(time.tm_sec) << ".dmp";
  return {path.c_str(), platform::File::Mode::Overwrite, platform::File::Access::Private};
}

void writeCrashDump(const platform::Crash& crash) {
  platform::File dump = createDumpFile(crash.localTime);
  if (!dump.isOpen()) return;

  SignalText heading;
  heading << "Fatal Error\nsignal " << crash.signal << "\naddress 0x";
  heading.hex(crash.faultAddress) << "\n";
  dump.write(heading.view());

  for (const platform::CrashFrame& frame : crash.frames) {
    // A fresh text for each frame, so a long symbol cannot use up the room of the next.
    SignalText line;
    line << frame.module << "+0x";
    line.hex(frame.offset) << " " << frame.symbol << "\n";
    dump.write(line.view());
  }
}

}  // namespace

void installCrashHandler(const std::string& folder) {
  // No folder's text is ever freed, since a crashing thread may be reading it.
  static auto& folders = *new std::forward_list<std::string>;
  // Adding to the list moves no earlier text, so old pointers stay valid. The pointer is set
  // before the observer, which therefore never finds it null.
  dumpFolder = folders.emplace_front(folder).c_str();
  platform::setCrashObserver(platform::CrashStage::Dump, writeCrashDump);
}

}  // namespace lvrx
