#pragma once

#include <cstdint>
#include <ctime>
#include <sstream>
#include <string>
#include <string_view>

// LOG_INFO << "connected to " << host;
// Lines are dropped until setLogPath() succeeds. Never log a key, a password or message text.
#define LOG_INFO TLOG_LINE(Info, Normal)
#define LOG_WARNING TLOG_LINE(Warning, Normal)
#define LOG_ERROR TLOG_LINE(Error, Normal)
#define LOG_FATAL TLOG_LINE(Fatal, Normal)  // Only logs; the process goes on.
#define LOG_ERROR_URGENT TLOG_LINE(Error, Urgent)

#define TLOG_LINE(level, priority)                                                         \
  ::tlog::LogLine(::tlog::LogLevel::level, ::tlog::Priority::priority, __FILE__, __func__, \
                  __LINE__)                                                                \
      .stream()

namespace tlog {

enum class LogLevel { Info = 0, Warning = 1, Error = 2, Fatal = 3 };

// An urgent line is written ahead of all normal lines that still wait.
enum class Priority { Normal, Urgent };

// Writes one file for each level, and every line also to the INFO file and to standard output.
// Callers only queue their lines. All operations are thread-safe.
class ICLog {
 public:
  virtual ~ICLog() = default;

  // Starts logging into an existing directory and removes the logs there that are older than a
  // week. Only the first success counts. Whether the logger writes files from now on; a folder
  // that it cannot use is said once on standard output.
  virtual bool setPath(const std::string& directory) = 0;

  // Queues a finished line; the line feed is added here.
  virtual void write(std::string line, Priority priority, LogLevel level) = 0;

  // The file of a level for the local date of `time`; 0 means now.
  virtual std::string getLogFileName(std::time_t time, LogLevel level) = 0;

  // Writes what is queued and closes the files. Later lines are dropped.
  virtual void stop() = 0;

  // The last `count` lines of the INFO file, including those logged just before the call.
  virtual std::string getLastThousandLine(int count) = 0;

  // Chooses where the lines of a level go.
  virtual void setLevelSwitch(LogLevel level, bool ownFile, bool mainFile, bool console) = 0;

  // Waits until everything logged so far is in the files; gives up on a writer that is stuck.
  virtual void flush() = 0;
};

// The process's logger. It is never destroyed, and stopped at exit.
ICLog* getLogger();

ICLog* setLogPath(const std::string& directory);

// Collects one line for the LOG_ macros and hands it to the logger when it is destroyed.
class LogLine {
 public:
  LogLine(LogLevel level, Priority priority, std::string_view file, std::string_view function,
          int line);
  ~LogLine();

  std::ostream& stream() { return stream_; }

 private:
  LogLevel level_;
  Priority priority_;
  std::ostringstream stream_;
};

}  // namespace tlog
