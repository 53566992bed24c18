#pragma once

#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tlog/lineformat.h"
#include "tlog/log.h"
#include "tlog/logfiles.h"

namespace tlog {

// A writer thread takes the queued lines in batches and writes each batch out at once. The log
// files stay within `folderBytes` together: whenever a file is closed, the oldest closed ones
// beyond that go, as do those older than a week.
class CLogImplEx final : public ICLog {
 public:
  explicit CLogImplEx(int64_t folderBytes = logFolderBytes());
  ~CLogImplEx() override { stop(); }

  bool setPath(const std::string& directory) override;
  void write(std::string line, Priority priority, LogLevel level) override;
  std::string getLogFileName(std::time_t time, LogLevel level) override;
  void stop() override;
  std::string getLastThousandLine(int count) override;
  void setLevelSwitch(LogLevel level, bool ownFile, bool mainFile, bool console) override;
  void flush() override;

  // Empties the logger's own stream and returns it, for one thread at a time to build a line in.
  std::stringstream& resetStream() { return stream_ = std::stringstream(); }

 private:
  enum class State { NotStarted, Running, Stopped };

  struct Switches {
    bool ownFile = true;
    bool mainFile = true;
    bool console = true;
  };

  struct LogItem {
    std::string text;
    LogLevel level;
    Switches switches;
  };

  void writerLoop();
  void innerWriteLog(const std::vector<LogItem>& batch);
  std::vector<std::string> openPaths() const;

  // These need the mutex.
  std::vector<LogItem> takeBatch();
  void notePaths();
  void updateCrashTargets();

  const bool color_;
  const LogFolderLimits limits_;
  std::stringstream stream_;
  std::vector<LevelFile> files_;  // By level. The writer's alone while it runs.

  std::mutex mutex_;  // Guards everything below.
  std::condition_variable queued_;
  std::condition_variable written_;
  State state_ = State::NotStarted;
  std::string directory_;
  std::string mainPath_;
  std::string fatalPath_;
  std::array<Switches, kLevelStyles.size()> switches_;
  std::deque<LogItem> normalQueue_;
  std::deque<LogItem> priorityQueue_;
  uint64_t queuedCount_ = 0;
  uint64_t writtenCount_ = 0;
  std::jthread writer_;
  std::jthread cleaner_;
};

}  // namespace tlog
