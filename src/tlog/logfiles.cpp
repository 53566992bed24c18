/*
 * Names, writes, rotates, prunes and reads back the log files of the levels. A LevelFile gathers
 * lines in a buffer and, when its size passes the part limit or the day changes, flushes before it
 * lets go of the old file and opens the next. Leaving a file behind this way sets a flag that
 * takeClosed() hands over, so the owner can tell when pruning may have work. Pruning recognises
 * files by their names, so logFileName(), the part names made in rotate() and LogNames::isOwn()
 * must agree.
 */
#include "tlog/logfiles.h"

#include <algorithm>
#include <filesystem>
#include <tuple>

#include "common/clock.h"
#include "common/files.h"
#include "common/settings.h"
#include "platform/console.h"
#include "tlog/lineformat.h"

namespace tlog {
namespace {

using lvrx::platform::File;
using lvrx::platform::writeStandardOutput;

constexpr const char* kBaseName = kLogBaseName;
// Year first and zero-padded, so names compared as text sort by day; pruneLogFiles() relies on
// this.
constexpr char kDateFormat[] = "%Y-%m-%d";
constexpr std::string_view kExtension = ".txt";
constexpr std::time_t kKeepSeconds = 7 * 24 * 60 * 60;
constexpr int64_t kTailBlockSize = 64 * 1024;

std::string datedName(std::time_t time) {
  return kBaseName + lvrx::formatLocalTime(time, kDateFormat);
}

// Where the last `count` lines of the file's first `size` bytes begin.
int64_t startOfLastLines(const std::string& path, int64_t size, int count) {
  // Searches backwards in blocks, so a long file is not loaded for a few lines. With "a\nb\nc\n"
  // and a count of 2, the first 5 bytes are searched, the line feeds at 3 and 1 are met, and the
  // result is 2, where "b" begins. A file with fewer lines gives 0, its very start.
  for (int64_t end = size - 1; end > 0;) {  // The final line feed begins no line.
    const int64_t begin = std::max<int64_t>(end - kTailBlockSize, 0);
    const std::string block = lvrx::readFileRange(path, begin, end - begin).value_or("");
    for (size_t i = block.size(); i > 0; --i) {
      if (block[i - 1] == '\n' && --count == 0) return begin + i;
    }
    end = begin;
  }
  return 0;
}

}  // namespace

std::string cannotOpenText(const std::string& path) { return "can't open the file:" + path + "\n"; }

std::string cannotUseFolderText(const std::string& directory) {
  return "can't open a log file in the folder:" + directory + "\n";
}

std::string cannotMoveText(const std::string& path, bool startedAfresh) {
  return "can't move the log file aside:" + path +
         (startedAfresh ? "; it starts afresh\n" : "; it is closed\n");
}

std::string logFileName(const std::string& directory, std::time_t time, LogLevel level) {
  return directory + "/" + datedName(time).append(styleOf(level).fileSuffix).append(kExtension);
}

int64_t logFolderBytes() { return lvrx::settings::kLogBytes.value(); }

// With 100 MiB and 4 open files, parts get min(50, 100 / 8) = 12.5 MiB, which leaves 50 MiB for
// closed files. With 1 GiB the cap of 50 MiB applies and 824 MiB are left.
LogFolderLimits::LogFolderLimits(int64_t folderBytes, int openFiles)
    : partBytes(std::min(kMaxLogFileSize, folderBytes / (2 * openFiles))),
      closedBytes(folderBytes - openFiles * partBytes) {}

bool LogNames::isOwn(std::string_view name) const {
  constexpr std::string_view kDayShape = "0000-00-00";
  if (!name.starts_with(baseName) || name.size() < baseName.size() + kDayShape.size()) return false;
  name.remove_prefix(baseName.size());
  // Checks the shape of the day and not the date itself: 2024-99-99 passes as well.
  for (size_t i = 0; i < kDayShape.size(); ++i) {
    const bool digit = name[i] >= '0' && name[i] <= '9';
    if (kDayShape[i] == '0' ? !digit : name[i] != kDayShape[i]) return false;
  }
  name.remove_prefix(kDayShape.size());
  for (const std::string_view suffix : suffixes) {
    std::string_view rest = name;
    // The extension must follow the suffix at once; where it does not, another suffix may still
    // fit.
    if (!rest.starts_with(suffix) || !rest.substr(suffix.size()).starts_with(kExtension)) continue;
    rest.remove_prefix(suffix.size() + kExtension.size());
    if (rest.empty()) return true;
    if (!rest.starts_with(movedAside)) continue;
    rest.remove_prefix(movedAside.size());
    if (!numbered) return rest.empty();
    return !rest.empty() && rest.find_first_not_of("0123456789") == std::string_view::npos;
  }
  return false;
}

LogNames levelFileNames() {
  // The last two values must match the names that rotate() makes, or moved parts would not be
  // found for pruning.
  LogNames names{.baseName = kBaseName, .suffixes = {}, .movedAside = ".part", .numbered = true};
  for (const LevelStyle& style : kLevelStyles) names.suffixes.push_back(style.fileSuffix);
  return names;
}

void pruneLogFiles(const std::stop_token& stop, const std::string& directory, const LogNames& names,
                   std::time_t now, int64_t closedBytes,
                   const std::vector<std::string>& openPaths) {
  namespace fs = std::filesystem;
  // A file of the cutoff day begins with this name, so it does not sort before it and stays. With
  // a cutoff of 2024-05-08, the file of 2024-05-07 goes.
  const std::string oldestKeptName =
      std::string(names.baseName) + lvrx::formatLocalTime(now - kKeepSeconds, kDateFormat);
  struct Closed {
    fs::file_time_type written;
    std::string path;
    int64_t size;
  };
  std::vector<Closed> closed;
  std::error_code error;
  fs::directory_iterator entry(directory, error);
  if (error) writeStandardOutput("Failed to find first file!\n");
  // increment() sets `error` anew, so a failed query about one entry does not end the walk.
  for (; !error && entry != end(entry) && !stop.stop_requested(); entry.increment(error)) {
    const std::string name = entry->path().filename();
    const std::string path = directory + "/" + name;
    // Open paths are compared as text, so they must be built from the same spelling of
    // `directory`.
    if (!names.isOwn(name) || std::ranges::find(openPaths, path) != openPaths.end() ||
        !entry->is_regular_file(error)) {
      continue;
    }
    if (name < oldestKeptName) {
      lvrx::removeFile(path);
    } else {
      closed.push_back({entry->last_write_time(error), path, lvrx::fileSize(path)});
    }
  }
  std::ranges::sort(closed, {},
                    [](const Closed& file) { return std::tie(file.written, file.path); });
  int64_t kept = 0;
  for (const Closed& file : closed) kept += std::max<int64_t>(file.size, 0);
  // With closed files of 40, 30 and 20 bytes, oldest first, and a limit of 60, removing the first
  // brings 90 down to 50 and the loop ends. A file that cannot be removed still counts, so the
  // next one is tried.
  for (auto file = closed.begin(); kept > closedBytes && file != closed.end(); ++file) {
    if (lvrx::removeFile(file->path)) kept -= file->size;
  }
}

std::string readLastLines(const std::string& path, int count) {
  const int64_t size = File(path.c_str(), File::Mode::Read).size();
  if (size < 0) lvrx::platform::writeStandardError(cannotOpenText(path));
  if (size <= 0 || count <= 0) return "";
  const int64_t start = startOfLastLines(path, size, count);
  return lvrx::readFileRange(path, start, size - start)
      .value_or("faield to CLogImplEx::getLastThousandLine()");
}

LevelFile::LevelFile(std::string directory, LogLevel level, int64_t partBytes)
    : directory_(std::move(directory)), level_(level), partBytes_(partBytes) {
  open(/*report=*/false);
}

void LevelFile::append(std::string_view line) {
  if (!file_.isOpen()) return;
  buffer_ += line;
  size_ += std::ssize(line);
  // Checked after the append, so the line that crosses the limit still goes whole into the old
  // part.
  if (size_ > partBytes_) rotate();
}

void LevelFile::followDay(std::time_t now) {
  if (now < nextDayCheck_) return;
  // Formats the date at most once for each second, however often this is called.
  nextDayCheck_ = now + 1;
  if (lvrx::formatLocalTime(now, kDateFormat) == day_) return;
  // The buffered lines belong to the day that ended, so they must reach its file before it is
  // closed.
  flush();
  file_.close();
  closed_ = true;
  open();
}

void LevelFile::flush() {
  file_.write(buffer_);
  buffer_.clear();
}

void LevelFile::open(bool report) {
  const std::time_t now = lvrx::nowSeconds();
  day_ = lvrx::formatLocalTime(now, kDateFormat);
  path_ = logFileName(directory_, now, level_);
  file_ = File(path_.c_str(), File::Mode::Append, File::Access::Private);
  // The file is appended to and may already hold lines from an earlier run, which count towards
  // the part limit.
  size_ = file_.size();
  if (report && !file_.isOpen()) writeStandardOutput(cannotOpenText(path_));
}

void LevelFile::rotate() {
  flush();
  std::string part;
  do {
    // Numbers go on from the last one used here. A new object starts at 1 again and skips what
    // exists: with .part1 and .part2 present it takes .part3.
    part = path_ + ".part" + std::to_string(++partNumber_);
  } while (lvrx::fileExists(part));
  if (!lvrx::moveFile(path_, part)) return startAfresh();
  closed_ = true;
  open();
}

void LevelFile::startAfresh() {
  // Overwriting also discards the lines that rotate() has just flushed. If this open fails,
  // append() drops lines until followDay() opens the next day's file.
  file_ = File(path_.c_str(), File::Mode::Overwrite, File::Access::Private);
  size_ = 0;
  if (std::exchange(stuckReported_, true)) return;
  writeStandardOutput(cannotMoveText(path_, file_.isOpen()));
}

}  // namespace tlog
