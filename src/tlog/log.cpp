#include "tlog/log.h"

#include <cstdlib>

#include "common/clock.h"
#include "common/settings.h"
#include "platform/console.h"
#include "tlog/clogimplex.h"
#include "tlog/lineformat.h"

namespace tlog {

ICLog* getLogger() {
  static ICLog* const logger = [] {
    std::atexit([] { getLogger()->stop(); });
    return new CLogImplEx;
  }();
  return logger;
}

// A setting's warnings go where the logger's own reports go while no log folder can be used, so
// that a badly written setting is never passed over in silence.
ICLog* setLogPath(const std::string& directory) {
  if (getLogger()->setPath(directory)) {
    lvrx::settings::setWarningSink([](const std::string& text) { LOG_WARNING << text; });
  } else {
    lvrx::settings::setWarningSink(
        [](const std::string& text) { lvrx::platform::writeStandardOutput(text + '\n'); });
  }
  return getLogger();
}

LogLine::LogLine(LogLevel level, Priority priority, std::string_view file,
                 std::string_view function, int line)
    : level_(level), priority_(priority) {
  thread_local const ThreadIds ids = ThreadIds::current();
  const std::time_t now = lvrx::nowSeconds();
  std::tm local{};
  localtime_r(&now, &local);
  stream_ << logLinePrefix(level, {file, function, line}, local, ids).view();
}

LogLine::~LogLine() { getLogger()->write(std::move(stream_).str(), priority_, level_); }

}  // namespace tlog
