// The security library's own log: a file a day beside the stores, echoed on standard output.
#pragma once

#include <cstdint>
#include <ctime>
#include <exception>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>

#include "common/clock.h"
#include "platform/console.h"
#include "platform/file.h"
#include "tlog/logfiles.h"

namespace vkmlog {

// Thread-safe. Whenever a file is closed, the files of days more than a week back go, and then the
// oldest others until all of them hold at most `folderBytes`.
class CVKMLogImplEx {
 public:
  static constexpr int64_t kMaxFileSize = 50 * 1024 * 1024;

  // A file that passes `maxFileSize` is moved to its name plus ".tmp", replacing an older one; one
  // that cannot be moved starts afresh, and standard output is told once.
  explicit CVKMLogImplEx(int64_t maxFileSize = kMaxFileSize,
                         std::function<std::time_t()> now = lvrx::nowSeconds,
                         int64_t folderBytes = tlog::logFolderBytes() / 2);

  // The first non-empty folder holds for good. Until then lines go to standard output only.
  void setPath(const std::string& folder);

  // Adds the line end.
  void write(std::string line);

  // The file of the local day of `time`; 0 means now.
  std::string getLogFileName(std::time_t time) const;

  // The next line opens the file again.
  void close();

 private:
  bool openDailyFile();
  void prune();

  const int64_t maxFileSize_;
  const int64_t closedBytes_;
  const std::function<std::time_t()> now_;
  mutable std::recursive_mutex mutex_;
  std::string folder_;
  std::string fileName_;
  lvrx::platform::File file_;
  bool stuckReported_ = false;
};

// The process's log, which is never destroyed.
CVKMLogImplEx& getVkmLogger();

inline void setVkmLogPath(const std::string& folder) { getVkmLogger().setPath(folder); }

// The thread, the local time and the milliseconds since the first line.
std::string vkmLogLinePrefix();

// Writes one line of the streamed values. Never pass a key or a password.
template <typename... Values>
void log(const Values&... values) noexcept {
  try {
    std::ostringstream line;
    ((line << vkmLogLinePrefix()) << ... << values);
    getVkmLogger().write(line.str());
  } catch (const std::exception&) {
    lvrx::platform::writeStandardOutput("++++Excecption occur on LOG++++++++\n");
  }
}

}  // namespace vkmlog
