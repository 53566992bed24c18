/*
 * Echoes each line on standard output and, once a folder is set, appends it to a file named after
 * the local day. write() holds the lock throughout, has openDailyFile() change files when the day
 * does, and moves a file that outgrew its bound aside. Old files are pruned just before one is
 * opened.
 */
#include "vkm/vkmlog.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "common/files.h"
#include "platform/console.h"
#include "platform/system.h"

namespace vkmlog {

using lvrx::platform::File;
using lvrx::platform::writeStandardOutput;

namespace {

constexpr char kBaseName[] = "vkmlog";

}  // namespace

// closedBytes_ is computed from maxFileSize_, so the two must stay declared in that order. With
// 100 bytes for the folder and a bound of 30, 70 are left to closed files.
CVKMLogImplEx::CVKMLogImplEx(int64_t maxFileSize, std::function<std::time_t()> now,
                             int64_t folderBytes)
    : maxFileSize_(std::min(maxFileSize, tlog::LogFolderLimits(folderBytes, 1).partBytes)),
      closedBytes_(folderBytes - maxFileSize_),
      now_(std::move(now)) {}

void CVKMLogImplEx::setPath(const std::string& folder) {
  const std::lock_guard lock(mutex_);
  if (folder_.empty()) folder_ = folder;
}

void CVKMLogImplEx::write(std::string line) {
  line += "\r\n";
  const std::lock_guard lock(mutex_);
  writeStandardOutput(line);
  if (folder_.empty() || !openDailyFile()) return;
  file_.write(line);
  // Checked after the write, so a file can pass the bound by its last line.
  if (file_.size() <= maxFileSize_) return;
  file_.close();
  // After a move file_ stays closed, and the next line starts a new file of the same name.
  if (lvrx::replaceFile(fileName_, fileName_ + ".tmp")) return;
  // Where the file cannot move it starts afresh, so that it stays within its bound.
  file_ = File(fileName_.c_str(), File::Mode::Overwrite, File::Access::Private);
  if (!std::exchange(stuckReported_, true)) {
    writeStandardOutput(tlog::cannotMoveText(fileName_, file_.isOpen()));
  }
}

// Whenever a file is opened.
void CVKMLogImplEx::prune() {
  static const tlog::LogNames names{
      .baseName = kBaseName, .suffixes = {""}, .movedAside = ".tmp", .numbered = false};
  tlog::pruneLogFiles({}, folder_, names, now_(), closedBytes_, {fileName_});
}

std::string CVKMLogImplEx::getLogFileName(std::time_t time) const {
  const std::string date = lvrx::formatLocalTime(time == 0 ? now_() : time, "%Y-%m-%d");
  // openDailyFile() calls this with the lock already held, which is why the mutex is recursive.
  const std::lock_guard lock(mutex_);
  return folder_ + "/" + kBaseName + date + ".txt";
}

void CVKMLogImplEx::close() {
  const std::lock_guard lock(mutex_);
  file_.close();
}

bool CVKMLogImplEx::openDailyFile() {
  const std::string today = getLogFileName(0);
  if (file_.isOpen() && fileName_ == today) return true;
  file_.close();
  fileName_ = today;
  prune();
  // A pipe or a device in its place would hold up every caller, and a link would lead elsewhere.
  file_ = File::openRegular(fileName_.c_str(), File::Mode::Append, File::Access::Private);
  // file_ stays closed here, so each later line tries to open it again.
  if (!file_.isOpen()) writeStandardOutput("can't open the file:" + fileName_ + "\n");
  return file_.isOpen();
}

CVKMLogImplEx& getVkmLogger() {
  static auto& logger = *new CVKMLogImplEx;
  return logger;
}

std::string vkmLogLinePrefix() {
  // Set by the first call, so the milliseconds count from there.
  static const int64_t start = lvrx::steadyMillis();
  return " [" + std::to_string(lvrx::platform::currentThreadId()) + "]" +
         lvrx::formatLocalTime(lvrx::nowSeconds(), "%Y-%m-%d %H:%M:%S") + " [" +
         std::to_string(lvrx::steadyMillis() - start) + "]  ";
}

}  // namespace vkmlog
