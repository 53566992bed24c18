#pragma once

#include <cstdint>
#include <ctime>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file.h"
#include "tlog/log.h"

namespace tlog {

inline constexpr int64_t kMaxLogFileSize = 50 * 1024 * 1024;
inline constexpr char kLogBaseName[] = "radav";

std::string logFileName(const std::string& directory, std::time_t time, LogLevel level);

// What the log files of one folder may hold together: the setting LVRX_LOG_BYTES, which is never
// less than a few KiB.
int64_t logFolderBytes();

// The files of a log that has `openFiles` files open at once, which together with the closed ones
// stay within `folderBytes`: each open one is moved aside once it has outgrown `partBytes`, and
// the closed ones keep at most `closedBytes`.
struct LogFolderLimits {
  LogFolderLimits(int64_t folderBytes, int openFiles);

  int64_t partBytes;
  int64_t closedBytes;
};

// The names that one log gives its files: the base name, the day as "%Y-%m-%d", one of
// `suffixes`, ".txt", and for a file moved aside `movedAside`, followed by a number if `numbered`.
struct LogNames {
  std::string_view baseName;
  std::vector<std::string_view> suffixes;
  std::string_view movedAside;
  bool numbered = false;

  bool isOwn(std::string_view name) const;
};

// The names of the level files: "radav", the day, the level's suffix, ".txt", then ".partN".
LogNames levelFileNames();

// In `directory`, deletes the files of the log that `names` describes that are dated more than
// seven days before `now`; then, oldest first, other closed ones until those left hold at most
// `closedBytes`. `openPaths` stay. Nothing else is touched.
void pruneLogFiles(const std::stop_token& stop, const std::string& directory, const LogNames& names,
                   std::time_t now, int64_t closedBytes, const std::vector<std::string>& openPaths);

// What standard output is told of a file, or of a whole folder, that the log cannot open.
std::string cannotOpenText(const std::string& path);
std::string cannotUseFolderText(const std::string& directory);
// Of a file that outgrew its part and could not be moved aside: it started afresh, or, where it
// could not even be emptied, it is closed.
std::string cannotMoveText(const std::string& path, bool startedAfresh);

// The last `count` lines of a file.
std::string readLastLines(const std::string& path, int count);

// The file of one level, named after the day of its lines. Once it has outgrown `partBytes` it is
// moved aside as NAME.partN and opened anew. Where it cannot be moved it starts afresh, its earlier
// lines lost, and where it cannot even be emptied it is closed: either way it stays within
// `partBytes`, and standard output is told once. Not thread-safe.
class LevelFile {
 public:
  // Opens the file; the caller reports one that could not be opened. Later failures are reported
  // here.
  LevelFile(std::string directory, LogLevel level, int64_t partBytes = kMaxLogFileSize);

  const std::string& path() const { return path_; }
  bool isOpen() const { return file_.isOpen(); }

  // Buffers a line. Lines reach the file whole.
  void append(std::string_view line);
  void flush();
  // Opens the file of the day of `now` once the day of the open one has ended.
  void followDay(std::time_t now);
  // Whether a file was closed since the last call.
  bool takeClosed() { return std::exchange(closed_, false); }

 private:
  void open(bool report = true);
  void rotate();
  void startAfresh();

  std::string directory_;
  LogLevel level_;
  int64_t partBytes_;
  std::string path_;
  std::string day_;  // Of the open file.
  std::time_t nextDayCheck_ = 0;
  lvrx::platform::File file_;
  std::string buffer_;
  int64_t size_ = 0;  // With the buffer.
  int partNumber_ = 0;
  bool closed_ = false;
  bool stuckReported_ = false;  // That a move aside failed.
};

}  // namespace tlog
