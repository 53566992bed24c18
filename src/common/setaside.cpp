#include "common/setaside.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <utility>

#include "common/files.h"

namespace lvrx {
namespace {

namespace fs = std::filesystem;

constexpr int kMaxNameTries = 100;

int64_t nowMicros() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration_cast<std::chrono::microseconds>(now).count();
}

bool hardLink(const std::string& source, const std::string& target) {
  std::error_code error;
  fs::create_hard_link(source, target, error);
  return !error;
}

// Renames each pair in turn, and undoes them all when one fails. Where the file system has no
// hard links this is as good as it gets.
bool renameAll(const std::vector<std::pair<std::string, std::string>>& moves) {
  for (size_t done = 0; done < moves.size(); ++done) {
    if (moveFile(moves[done].first, moves[done].second)) continue;
    while (done-- > 0) moveFile(moves[done].second, moves[done].first);
    return false;
  }
  return true;
}

// Gives every file its new name as a second link, then drops the old names, the first file's
// first: until it is gone the files are all in place, and after that the copy is whole.
bool linkAll(const std::vector<std::pair<std::string, std::string>>& moves) {
  for (size_t made = 0; made < moves.size(); ++made) {
    // The first file's link is made last.
    const auto& [source, target] = moves[moves.size() - 1 - made];
    if (hardLink(source, target)) continue;
    for (size_t undone = 0; undone < made; ++undone) {
      removeFile(moves[moves.size() - 1 - undone].second);
    }
    return false;
  }
  if (!removeFile(moves.front().first)) {
    for (const auto& move : moves) removeFile(move.second);
    return false;
  }
  for (size_t companion = 1; companion < moves.size(); ++companion) {
    removeFile(moves[companion].first);
  }
  return true;
}

}  // namespace

std::string damagedCopyName(const std::string& path, std::span<const std::string_view> suffixes) {
  const int64_t stamp = nowMicros();
  for (int tries = 0; tries < kMaxNameTries; ++tries) {
    std::string name = path + ".damaged-" + std::to_string(stamp + tries);
    const bool taken = entryExists(name) || std::ranges::any_of(suffixes, [&](std::string_view s) {
                         return entryExists(name + std::string(s));
                       });
    if (!taken) return name;
  }
  return {};
}

std::string SetAside::describe() const {
  return copy.empty() ? "a link to " + linkText + ", removed" : "kept as " + copy;
}

bool SetAside::undo(const std::string& path) const {
  if (!copy.empty()) return moveFile(copy, path);
  std::error_code error;
  fs::create_symlink(linkText, path, error);
  return !error;
}

SetAside setAsideAsDamaged(const std::string& path) {
  SetAside aside;
  std::error_code error;
  if (fs::is_symlink(fs::symlink_status(path, error))) {
    aside.linkText = removeLink(path).value_or("");
  } else if (std::string name = damagedCopyName(path, {}); !name.empty() && moveFile(path, name)) {
    aside.copy = std::move(name);
  }
  if (aside) syncDirectoryOf(path);
  return aside;
}

std::string setAsideTogether(const std::string& path, std::span<const std::string_view> suffixes) {
  std::string copy = damagedCopyName(path, suffixes);
  if (copy.empty()) return {};
  std::vector<std::pair<std::string, std::string>> moves{{path, copy}};
  for (std::string_view suffix : suffixes) {
    const std::string companion = path + std::string(suffix);
    if (entryExists(companion)) moves.emplace_back(companion, copy + std::string(suffix));
  }
  if (!linkAll(moves) && !renameAll(moves)) return {};
  syncDirectoryOf(path);
  return copy;
}

}  // namespace lvrx
