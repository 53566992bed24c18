/*
 * Takes log lines into two queues and lets one writer thread put them into the level files and on
 * the console. `setPath` opens the files and starts the writer; lines that come before it or after
 * `stop` are dropped. The mutex is released while a batch is written, so callers do not wait for
 * the disk. Once the writer runs, the open files are its own, and other threads learn the current
 * names from the copies that `notePaths` makes.
 */
#include "tlog/clogimplex.h"

#include <algorithm>
#include <chrono>

#include "common/clock.h"
#include "common/files.h"
#include "platform/console.h"
#include "platform/system.h"
#include "tlog/crashlog.h"

namespace tlog {
namespace {

using lvrx::platform::writeStandardOutput;

// Bounds how long an urgent line waits behind a backlog.
constexpr size_t kMaxBatchSize = 256;

// The writer's rest once it has caught up. Without it each line of a burst would have to wake the
// writer, which costs the caller more than all else about the line.
constexpr std::chrono::milliseconds kWriterRest(1);

// The writer can be stuck on a log file on a disk that does not answer.
constexpr std::chrono::seconds kFlushLimit(5);

}  // namespace

CLogImplEx::CLogImplEx(int64_t folderBytes)
    : color_(lvrx::platform::terminalSupportsColor()),
      limits_(folderBytes, static_cast<int>(kLevelStyles.size())) {}

// Once the logger has started, a further call changes nothing and only tells whether it still
// runs. After a failure the state is still NotStarted, so another folder can be tried.
bool CLogImplEx::setPath(const std::string& directory) {
  const std::lock_guard lock(mutex_);
  if (state_ != State::NotStarted) return state_ == State::Running;
  if (!lvrx::isDirectory(directory)) {
    writeStandardOutput("setPath:not valid path.\n");
    return false;
  }
  // Files are found by `indexOf(level)`, so they must be added in level order, and one that did
  // not open keeps its place.
  for (size_t level = 0; level < kLevelStyles.size(); ++level) {
    files_.emplace_back(directory, static_cast<LogLevel>(level), limits_.partBytes);
  }
  // A folder that takes no file at all is said once, not once for each of them.
  if (std::ranges::none_of(files_, &LevelFile::isOpen)) {
    files_.clear();
    writeStandardOutput(cannotUseFolderText(directory));
    return false;
  }
  for (const LevelFile& file : files_) {
    if (!file.isOpen()) writeStandardOutput(cannotOpenText(file.path()));
  }
  directory_ = directory;
  state_ = State::Running;
  notePaths();
  cleaner_ = std::jthread(pruneLogFiles, directory, levelFileNames(), lvrx::nowSeconds(),
                          limits_.closedBytes, openPaths());
  // The writer starts last, since `openPaths` has just read the files on this thread.
  writer_ = std::jthread([this] { writerLoop(); });
  return true;
}

void CLogImplEx::write(std::string line, Priority priority, LogLevel level) {
  line += '\n';
  const std::lock_guard lock(mutex_);
  if (state_ != State::Running) return;
  auto& queue = priority == Priority::Urgent ? priorityQueue_ : normalQueue_;
  // The switches are copied here, so a later change does not touch lines already queued.
  queue.push_back({std::move(line), level, switches_.at(indexOf(level))});
  ++queuedCount_;
  queued_.notify_one();
}

std::string CLogImplEx::getLogFileName(std::time_t time, LogLevel level) {
  const std::lock_guard lock(mutex_);
  return logFileName(directory_, time == 0 ? lvrx::nowSeconds() : time, level);
}

// Lines already queued are still written: the writer ends only at an empty batch. It needs the
// lock to get there, so joining it under the lock would hang.
void CLogImplEx::stop() {
  std::jthread writer;  // Both are joined after the lock is released.
  std::jthread cleaner;
  const std::lock_guard lock(mutex_);
  if (state_ != State::Running) return;
  state_ = State::Stopped;
  queued_.notify_one();
  writer = std::move(writer_);
  cleaner = std::move(cleaner_);
}

std::string CLogImplEx::getLastThousandLine(int count) {
  flush();
  std::unique_lock lock(mutex_);
  if (state_ == State::NotStarted) return "";
  const std::string path = mainPath_;
  lock.unlock();
  return readLastLines(path, count);
}

void CLogImplEx::setLevelSwitch(LogLevel level, bool ownFile, bool mainFile, bool console) {
  const std::lock_guard lock(mutex_);
  switches_.at(indexOf(level)) = {ownFile, mainFile, console};
  if (state_ == State::Running) updateCrashTargets();
}

void CLogImplEx::flush() {
  std::unique_lock lock(mutex_);
  // The goal is fixed on entry, so lines queued during the wait do not prolong it: with 10 queued
  // and 7 written, it waits for 3 more.
  written_.wait_for(lock, kFlushLimit, [&, goal = queuedCount_] { return writtenCount_ >= goal; });
}

void CLogImplEx::writerLoop() {
  std::unique_lock lock(mutex_);
  while (true) {
    queued_.wait(lock, [&] { return writtenCount_ < queuedCount_ || state_ == State::Stopped; });
    const std::vector<LogItem> batch = takeBatch();
    if (batch.empty()) break;
    lock.unlock();
    try {
      innerWriteLog(batch);
    } catch (const std::exception&) {
      writeStandardOutput("CLogImpl::innerWriteLog() exception.\n");
    }
    lock.lock();
    notePaths();
    // A batch that threw counts as written too, or later calls of `flush` would wait out their
    // limit.
    writtenCount_ += batch.size();
    written_.notify_all();
    // A full batch suggests a backlog, so the writer goes on without a rest.
    if (batch.size() < kMaxBatchSize) {
      lock.unlock();
      std::this_thread::sleep_for(kWriterRest);
      lock.lock();
    }
  }
  files_.clear();
}

void CLogImplEx::innerWriteLog(const std::vector<LogItem>& batch) {
  const std::time_t now = lvrx::nowSeconds();
  for (LevelFile& file : files_) file.followDay(now);
  std::string console;
  for (const auto& [text, level, switches] : batch) {
    if (switches.ownFile) files_[indexOf(level)].append(text);
    // The INFO level's own file is the main file, so a line of that level must not be added here
    // again.
    if (switches.mainFile && level != LogLevel::Info) files_[indexOf(LogLevel::Info)].append(text);
    if (!switches.console) continue;
    if (color_) console += styleOf(level).color;
    console += text;
    if (color_) console += kColorReset;
  }
  bool closed = false;
  for (LevelFile& file : files_) {
    file.flush();
    // `takeClosed` stands first so that each file is asked, even after one has said yes.
    closed = file.takeClosed() || closed;
  }
  writeStandardOutput(console);
  if (closed)
    pruneLogFiles({}, directory_, levelFileNames(), now, limits_.closedBytes, openPaths());
}

// The writer's, or the caller's of setPath before the writer starts.
std::vector<std::string> CLogImplEx::openPaths() const {
  std::vector<std::string> paths;
  for (const LevelFile& file : files_) paths.push_back(file.path());
  return paths;
}

// Urgent lines fill the batch first: with 300 of them waiting, one batch takes 256 and the next
// the other 44 and up to 212 normal ones.
std::vector<CLogImplEx::LogItem> CLogImplEx::takeBatch() {
  std::vector<LogItem> batch;
  for (auto* queue : {&priorityQueue_, &normalQueue_}) {
    for (; !queue->empty() && batch.size() < kMaxBatchSize; queue->pop_front()) {
      batch.push_back(std::move(queue->front()));
    }
  }
  return batch;
}

// A rotation on a later day changes a file's name.
void CLogImplEx::notePaths() {
  const std::string& main = files_[indexOf(LogLevel::Info)].path();
  const std::string& fatal = files_[indexOf(LogLevel::Fatal)].path();
  if (main == mainPath_ && fatal == fatalPath_) return;
  mainPath_ = main;
  fatalPath_ = fatal;
  updateCrashTargets();
}

void CLogImplEx::updateCrashTargets() {
  const Switches& fatal = switches_[indexOf(LogLevel::Fatal)];
  registerCrashHandler({.ownFile = fatal.ownFile ? fatalPath_ : "",
                        .mainFile = fatal.mainFile ? mainPath_ : "",
                        .console = fatal.console,
                        .color = color_});
}

}  // namespace tlog
