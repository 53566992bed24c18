/*
 * Reads, copies and writes whole files through platform::File. Sequential reads and copies share
 * one block loop, so a copy holds at most one block in memory at a time, and a caller that wants
 * the whole text gathers the blocks itself. Failures come back as false or an empty optional. The
 * atomic write fills a temporary file and then puts it in the target's place, while the plain
 * write and the copies open the target itself for overwriting.
 */
#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>

#include "common/files.h"
#include "platform/file.h"

namespace lvrx {
namespace {

using platform::File;

constexpr size_t kBlockSize = 32 * 1024;

// Regular files only: a device or a pipe may never end, and a directory is no content.
File openForReading(const std::string& path) {
  return File::openRegular(path.c_str(), File::Mode::Read);
}

// Stops with false when `consume` answers false.
bool forEachBlock(File& file, const std::function<bool(std::string_view)>& consume) {
  std::array<char, kBlockSize> block;
  // An empty result ends the loop and gives false, which tells a failed read from the end, a block
  // that is not full. A file of exactly 32768 bytes takes a second read, whose count of 0 skips
  // `consume` and gives true.
  while (const auto count = file.read(block)) {
    if (*count > 0 && !consume({block.data(), *count})) return false;
    if (*count < block.size()) return true;
  }
  return false;
}

}  // namespace

// Blocks may have reached `consume` before a later read fails, so on false the caller has to
// discard what it gathered, as readFile() does.
bool readFileBlocks(const std::string& path, const std::function<void(std::string_view)>& consume) {
  File file = openForReading(path);
  return forEachBlock(file, [&](std::string_view block) {
    consume(block);
    return true;
  });
}

bool isReadableFile(const std::string& path) { return openForReading(path).isOpen(); }

std::optional<std::string> readFile(const std::string& path) {
  std::string content;
  if (!readFileBlocks(path, [&](std::string_view block) { content += block; })) return std::nullopt;
  return content;
}

std::optional<std::string> readFileRange(const std::string& path, int64_t offset, int64_t length) {
  File file = openForReading(path);
  // Comparing what is left with `length`, instead of adding `offset` and `length`, cannot overflow
  // for a huge `length`. With 100 bytes, offset 90 and length 20, the 10 left are too few.
  if (length < 0 || !file.seek(offset) || file.size() - offset < length) return std::nullopt;
  std::string range(length, '\0');
  // An empty result differs from any size too, so a failed read and a file that shrank after the
  // check both end here.
  if (file.read(range) != range.size()) return std::nullopt;
  return range;
}

namespace {

bool copyInto(const std::string& source, const std::string& target, File::Access access,
              bool durable) {
  File from = openForReading(source);
  if (!from.isOpen()) return false;
  // Has to come before the target is opened for overwriting: where both paths name one file, that
  // would destroy the content still to be read.
  if (isSameFile(source, target)) return true;
  File to = File::openRegular(target.c_str(), File::Mode::Overwrite, access);
  // The result of close() counts as well, because a write error may show only there.
  return forEachBlock(from, [&](std::string_view block) { return to.write(block); }) &&
         (!durable || to.sync()) && to.close();
}

}  // namespace

bool copyFile(const std::string& source, const std::string& target) {
  return copyInto(source, target, File::Access::Umask, false);
}

bool copyPrivateFile(const std::string& source, const std::string& target) {
  return copyInto(source, target, File::Access::Private, true);
}

bool writeFile(const std::string& path, std::string_view content) {
  File file = File::openRegular(path.c_str(), File::Mode::Overwrite);
  return file.write(content) && file.close();
}

bool writeFileAtomically(const std::string& path, std::string_view content) {
  std::string temporary = path;
  File file = File::createTemporary(temporary);
  if (!file.isOpen()) return false;
  // The order matters: the content is synced before the rename, so that the target's name does not
  // come to stand for content that is not yet on disk.
  if (file.write(content) && file.sync() && file.close() && replaceFile(temporary, path)) {
    // Makes the rename itself last. Its outcome does not change the answer, since the target has
    // been replaced by then.
    syncDirectoryOf(path);
    return true;
  }
  removeFile(temporary);
  return false;
}

bool isTemporaryFileOf(std::string_view name, std::string_view targetName) {
  constexpr std::string_view kUnique = "XXXXXX";  // As File::createTemporary() fills it in.
  // For the target "a.db" the name "a.db.k3Xz9Q" fits: 4 + 1 + 6 = 11 characters.
  if (!name.starts_with(targetName) || name.size() != targetName.size() + 1 + kUnique.size()) {
    return false;
  }
  name.remove_prefix(targetName.size());
  return name[0] == '.' && std::ranges::all_of(name.substr(1), [](char c) {
           return std::isalnum(static_cast<unsigned char>(c)) != 0;
         });
}

void syncDirectoryOf(const std::string& path) {
  // "dir/a.txt" becomes "dir/." and a bare "a.txt" becomes ".", so a path without a directory
  // works too.
  File(std::filesystem::path(path).replace_filename(".").c_str(), File::Mode::Read).sync();
}

void writeTextFile(const std::string& path, const std::string& text) {
  if (!path.empty() && !text.empty()) writeFile(path, text + '\0');
}

void readTextFile(const std::string& path, std::string& text) {
  // Appends to what `text` already holds, and leaves it as it is when the file cannot be read.
  text += readFile(path).value_or("");
}

}  // namespace lvrx
