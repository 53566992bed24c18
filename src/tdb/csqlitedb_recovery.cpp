#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "common/files.h"
#include "common/setaside.h"
#include "tdb/csqlitedb.h"
#include "tdb/walcheck.h"
#include "tlog/log.h"

namespace sqlitedb {
namespace {

std::vector<std::string> filesOf(const std::string& path) {
  std::vector<std::string> files{path};
  for (const std::string_view suffix : kCompanionSuffixes)
    files.push_back(path + std::string(suffix));
  return files;
}

// Copies the file and the companions that are regular files. Empty, with no copy left, on failure.
std::string copyAside(const std::string& path) {
  const std::string copy = lvrx::damagedCopyName(path, kCompanionSuffixes);
  if (copy.empty()) return {};
  const std::vector<std::string> sources = filesOf(path), targets = filesOf(copy);
  for (size_t i = 0; i < sources.size(); ++i) {
    if (i > 0 && (!lvrx::entryExists(sources[i]) || lvrx::isOtherThanFile(sources[i]))) continue;
    if (!lvrx::copyPrivateFile(sources[i], targets[i])) {
      for (const std::string& target : targets) lvrx::removeFile(target);
      return {};
    }
  }
  lvrx::syncDirectoryOf(copy);
  return copy;
}

// Sets the file and the companions that exist aside, so that a copy opens as a database and leads
// nowhere else. What is not a regular file goes first, on its own, a symbolic link removed. When
// the file is a regular one that is not empty, it and the regular companions then go together to
// one copy name, under which SQLite opens them as one; anything else goes alone, under a name
// that no copy takes for a companion: beside an empty file, SQLite would delete the log of
// whoever opened the copy. When one step fails, every step before it is undone, so the files are
// as they were. False then.
bool moveAside(const std::string& path) {
  const bool together = !lvrx::isOtherThanFile(path) && lvrx::fileSize(path) > 0;
  std::vector<std::pair<std::string, lvrx::SetAside>> alone;
  const auto undoAlone = [&] {
    for (const auto& [source, aside] : alone) aside.undo(source);
    lvrx::syncDirectoryOf(path);
    return false;
  };
  for (const std::string& source : filesOf(path)) {
    if (!lvrx::entryExists(source) || (together && !lvrx::isOtherThanFile(source))) continue;
    lvrx::SetAside aside = lvrx::setAsideAsDamaged(source);
    if (!aside) return undoAlone();
    alone.emplace_back(source, std::move(aside));
  }
  std::vector<std::string_view> companions;
  for (const std::string_view suffix : kCompanionSuffixes) {
    if (together && lvrx::entryExists(path + std::string(suffix))) companions.push_back(suffix);
  }
  const std::string copy = together ? lvrx::setAsideTogether(path, companions) : std::string();
  if (together && copy.empty()) return undoAlone();
  for (const auto& [source, aside] : alone) {
    LOG_INFO << kLogPrefix << "not a file: " << source << ", " << aside.describe();
  }
  if (together) {
    LOG_INFO << kLogPrefix << "damaged file " << path << " moved aside as:" << copy;
    for (const std::string_view suffix : companions) {
      LOG_INFO << kLogPrefix << "damaged file " << path << suffix << " moved aside as:" << copy
               << suffix;
    }
  }
  return true;
}

enum class FilesState { Sound, NotFiles, LogWithoutFile, DamagedLog };

FilesState inspectFiles(const std::string& path) {
  if (std::ranges::any_of(filesOf(path), lvrx::isOtherThanFile)) return FilesState::NotFiles;
  // A file with a second name is one whose setting aside was cut short: it is done again, so that
  // no copy goes on changing with the file.
  if (std::ranges::any_of(filesOf(path), lvrx::hasOtherNames)) return FilesState::NotFiles;
  const std::string log = path + "-wal";
  if (lvrx::fileSize(log) <= 0) return FilesState::Sound;
  // A file in this mode has its header on the disk before its log has a frame; without it SQLite
  // deletes the log.
  if (lvrx::fileSize(path) <= 0) return FilesState::LogWithoutFile;
  // In pieces: a log may hold gigabytes.
  WriteAheadLogCheck check(static_cast<uint64_t>(lvrx::fileSize(log)));
  const bool read = lvrx::readFileBlocks(log, [&](std::string_view bytes) { check.feed(bytes); });
  return read && check.sound() ? FilesState::Sound : FilesState::DamagedLog;
}

}  // namespace

bool CSqliteDB::prepareFiles(const std::string& path) {
  const FilesState state = inspectFiles(path);
  if (state == FilesState::Sound || (state != FilesState::NotFiles && !keepDamagedCopy_)) {
    // A disposable file whose log is damaged is emptied once it is open.
    if (state == FilesState::DamagedLog) damaged_ = true;
    return true;
  }
  const bool moving = state != FilesState::DamagedLog;
  const std::string copy = moving ? std::string() : copyAside(path);
  if (moving ? !moveAside(path) : copy.empty()) {
    LOG_INFO << kLogPrefix << "damaged file left as it is, it could not be set aside:" << path;
    return false;
  }
  if (moving && !keepDamagedCopy_) return true;
  if (!moving) {
    LOG_INFO << kLogPrefix << "damaged file " << path << " kept as:" << copy;
    LOG_INFO << kLogPrefix << "what the damaged log held after the damage is only in the copy";
  }
  callbackDue_ = true;
  return true;
}

void CSqliteDB::lock() {
  mutex_.lock();
  ++lockDepth_;
}

void CSqliteDB::unlock() {
  if (lockDepth_ == 1) {
    recoverIfIdle();
    dropCacheAfterLargeValue();
  }
  if (--lockDepth_ > 0 || !std::exchange(callbackDue_, false)) {
    mutex_.unlock();
    return;
  }
  const CorruptCallback callback = corruptCallback_;
  const std::string name = name_;
  mutex_.unlock();
  if (callback) callback(name);
}

void CSqliteDB::setSchemaBuilder(std::function<void()> builder) {
  const std::scoped_lock lock(*this);
  schemaBuilder_ = std::move(builder);
}

void CSqliteDB::setCorruptCallback(CorruptCallback callback) {
  const std::scoped_lock lock(*this);
  if (callback) corruptCallback_ = std::move(callback);
}

int CSqliteDB::probe() { return run("select count(*) from sqlite_master"); }

void CSqliteDB::setDamagedFileDisposable() {
  const std::scoped_lock lock(*this);
  keepDamagedCopy_ = false;
}

bool CSqliteDB::keepDamagedFile() {
  if (!keepDamagedCopy_) return true;
  const char* const name = sqlite3_db_filename(handle_, "main");
  const std::string path = name ? name : "";
  const std::string copy = path.empty() ? "" : copyAside(path);
  if (copy.empty()) {
    LOG_INFO << kLogPrefix << "damaged file left as it is, no copy could be made:" << path;
    return false;
  }
  LOG_INFO << kLogPrefix << "damaged file " << path << " kept as:" << copy;
  return true;
}

void CSqliteDB::noteDamage(int code) {
  if ((code == SQLITE_CORRUPT || code == SQLITE_NOTADB) && !recovering_) damaged_ = true;
}

bool CSqliteDB::recoverIfIdle() {
  // VACUUM runs neither inside a transaction nor beside another statement.
  if (!damaged_ || transactionDepth_ > 0 || borrowedStatements_ > 0) return false;
  damaged_ = false;
  if (!keepDamagedFile()) return false;
  recovering_ = true;
  dropIdleStatements();
  sqlite3_db_config(handle_, SQLITE_DBCONFIG_RESET_DATABASE, 1, nullptr);
  const bool emptied = run("VACUUM") == SQLITE_OK;
  sqlite3_db_config(handle_, SQLITE_DBCONFIG_RESET_DATABASE, 0, nullptr);
  if (emptied) {
    applyPragmas();
    if (schemaBuilder_) schemaBuilder_();
    callbackDue_ = true;
  }
  recovering_ = false;
  return emptied;
}

}  // namespace sqlitedb
