/*
 * Builds the prefix of a log line in a `SignalText` rather than a string, so that the crash
 * handler can use it as well.
 */
#include "tlog/lineformat.h"

#include <atomic>

#include "common/clock.h"
#include "platform/system.h"

namespace tlog {
namespace {

int64_t millisSinceFirstLine() {
  static constinit std::atomic<int64_t> firstLine = 0;
  const int64_t now = lvrx::steadyMillis();
  int64_t first = 0;
  // The first caller stores its time and gets 0. For later ones the failed exchange loads that
  // time, so 6500 after 5000 gives 1500. The maximum covers a thread that read the clock before
  // the one that stored.
  return firstLine.compare_exchange_strong(first, now) ? 0 : std::max<int64_t>(now - first, 0);
}

// Without a slash, `npos + 1` wraps to 0 and the whole path stays.
std::string_view sourceBaseName(std::string_view path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

ThreadIds ThreadIds::current() {
  return {lvrx::platform::currentProcessId(), lvrx::platform::currentThreadId()};
}

lvrx::platform::SignalText logLinePrefix(LogLevel level, const Origin& origin, const std::tm& time,
                                         ThreadIds ids) {
  lvrx::platform::SignalText text;
  text << "[" << ids.process << "," << ids.thread << "] " << time.tm_year + 1900;
  (text << "-").twoDigits(time.tm_mon + 1);
  (text << "-").twoDigits(time.tm_mday);
  (text << " ").twoDigits(time.tm_hour);
  (text << ":").twoDigits(time.tm_min);
  (text << ":").twoDigits(time.tm_sec);
  text << " [" << millisSinceFirstLine() << "]  ";
  if (level != LogLevel::Info) {
    text << sourceBaseName(origin.file) << ":" << origin.function << ":" << origin.line << " ";
  }
  text << styleOf(level).word << " ";
  return text;
}

}  // namespace tlog
