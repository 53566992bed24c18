#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "common/sourcelocation.h"

namespace lvrx {

// Where a task was posted from.
struct TTraceInfo {
  std::string file;
  std::string function;
  int line = 0;
};

// Work that TTrace lists while it runs:  queue.addTask(trace_task([=] { ... }));
class trace_task {
 public:
  explicit trace_task(std::function<void()> call,
                      SourceLocation origin = SourceLocation::current());
  trace_task(std::function<void()> call, std::string file, std::string function, int line);

  void operator()() const;

 private:
  std::shared_ptr<const TTraceInfo> info_;
  std::function<void()> call_;
  std::string id_;
};

// The traced tasks that are running. They are logged every 25 seconds, so one that hangs shows.
class TTrace {
 public:
  static TTrace& getInstance();

  // `hash` groups the tasks of one posting function.
  void begin(uint64_t hash, const std::string& id, std::shared_ptr<const TTraceInfo> info);
  void end(uint64_t hash, const std::string& id);

  // Logs the running tasks.
  void trace();

  void clear();

 private:
  TTrace();

  std::mutex mutex_;
  std::map<uint64_t, std::map<std::string, std::shared_ptr<const TTraceInfo>>> registry_;
};

}  // namespace lvrx
