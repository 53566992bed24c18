#pragma once

#include <cstdint>
#include <ctime>
#include <stop_token>
#include <string>
#include <string_view>

#include "platform/file.h"
#include "tlog/log.h"

namespace tlog {

inline constexpr int64_t kMaxLogFileSize = 50 * 1024 * 1024;

std::string logFileName(const std::string& directory, std::time_t time, LogLevel level);

// Deletes the logs in `directory` whose names are dated more than seven days back.
void removeOldFiles(const std::stop_token& stop, const std::string& directory);

// The last `count` lines of a file.
std::string readLastLines(const std::string& path, int count);

// The file of one level, named after the day on which it was opened. Once it has outgrown
// kMaxLogFileSize it is moved aside as NAME.partN and opened anew. Not thread-safe.
class LevelFile {
 public:
  LevelFile(std::string directory, LogLevel level);

  const std::string& path() const { return path_; }

  // Buffers a line. Lines reach the file whole.
  void append(std::string_view line);
  void flush();

 private:
  void open();
  void rotate();

  std::string directory_;
  LogLevel level_;
  std::string path_;
  lvrx::platform::File file_;
  std::string buffer_;
  int64_t size_ = 0;  // With the buffer.
  int partNumber_ = 0;
};

}  // namespace tlog
