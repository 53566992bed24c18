#include "tlog/logfiles.h"

#include <algorithm>
#include <filesystem>

#include "common/clock.h"
#include "common/files.h"
#include "platform/console.h"
#include "tlog/lineformat.h"

namespace tlog {
namespace {

using lvrx::platform::File;
using lvrx::platform::writeStandardOutput;

constexpr char kBaseName[] = "radav";
constexpr std::time_t kKeepSeconds = 7 * 24 * 60 * 60;
constexpr int64_t kTailBlockSize = 64 * 1024;

std::string datedName(std::time_t time) {
  return kBaseName + lvrx::formatLocalTime(time, "%Y-%m-%d");
}

std::string cannotOpenText(const std::string& path) { return "can't open the file:" + path + "\n"; }

// Where the last `count` lines of the file's first `size` bytes begin.
int64_t startOfLastLines(const std::string& path, int64_t size, int count) {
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

std::string logFileName(const std::string& directory, std::time_t time, LogLevel level) {
  return directory + "/" + datedName(time).append(styleOf(level).fileSuffix) + ".txt";
}

void removeOldFiles(const std::stop_token& stop, const std::string& directory) {
  const std::string oldestKeptName = datedName(lvrx::nowSeconds() - kKeepSeconds);
  std::error_code error;
  std::filesystem::directory_iterator entry(directory, error);
  if (error) writeStandardOutput("Failed to find first file!\n");
  for (; !error && entry != end(entry) && !stop.stop_requested(); entry.increment(error)) {
    const std::string name = entry->path().filename();
    if (name.starts_with(kBaseName) && name < oldestKeptName) lvrx::removeFile(entry->path());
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

LevelFile::LevelFile(std::string directory, LogLevel level)
    : directory_(std::move(directory)), level_(level) {
  open();
}

void LevelFile::append(std::string_view line) {
  if (!file_.isOpen()) return;
  buffer_ += line;
  size_ += std::ssize(line);
  if (size_ > kMaxLogFileSize) rotate();
}

void LevelFile::flush() {
  file_.write(buffer_);
  buffer_.clear();
}

void LevelFile::open() {
  path_ = logFileName(directory_, lvrx::nowSeconds(), level_);
  file_ = File(path_.c_str(), File::Mode::Append, File::Access::Private);
  size_ = file_.size();
  if (!file_.isOpen()) writeStandardOutput(cannotOpenText(path_));
}

void LevelFile::rotate() {
  flush();
  std::string part;
  do {
    part = path_ + ".part" + std::to_string(++partNumber_);
  } while (lvrx::fileExists(part));
  lvrx::moveFile(path_, part);
  open();
}

}  // namespace tlog
