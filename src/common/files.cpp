/*
 * Answers questions about paths and moves, removes, lists and creates files and directories. It
 * uses the std::filesystem calls that fill an error code instead of throwing, and turns failures
 * into results such as false, -1 or an empty list. Checks through statusOf() follow links; those
 * with symlink_status() look at the link itself, which matters before anything is deleted. Moves
 * go through platform::renameWithoutReplacing(), so an existing target is not overwritten.
 */
#include "common/files.h"

#include <algorithm>
#include <filesystem>
#include <optional>

#include "common/ids.h"
#include "platform/codepage.h"
#include "platform/file.h"

namespace lvrx {
namespace {

namespace fs = std::filesystem;

// Follows links.
fs::file_status statusOf(const std::string& path) {
  std::error_code error;
  // The error is dropped: a status that cannot be read counts as not existing in the checks that
  // use this.
  return fs::status(path, error);
}

// The copy is made under a temporary name, so `target` appears whole or not at all.
bool moveToOtherDevice(const std::string& source, const std::string& target) {
  // Beside the target, and so on its device, where the final rename can work.
  const std::string copy = fs::path(target).replace_filename(createGuid());
  std::error_code error;
  fs::copy(source, copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
  if (error || platform::renameWithoutReplacing(copy, target) != platform::RenameResult::Done) {
    // Removes a half-made copy, or a whole one whose target name was taken meanwhile; the source
    // is still untouched.
    removeDirectory(copy);
    return false;
  }
  removeDirectory(source);
  return true;
}

}  // namespace

bool fileExists(const std::string& path) { return fs::exists(statusOf(path)); }

// Takes a path in the local code page and converts it to UTF-8 for the check.
bool localPathExists(const std::string& localPath) { return fileExists(ansiToUtf8(localPath)); }

bool isDirectory(const std::string& path) { return fs::is_directory(statusOf(path)); }

bool isRegularFile(const std::string& path) { return fs::is_regular_file(statusOf(path)); }

bool entryExists(const std::string& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

bool isOtherThanFile(const std::string& path) {
  std::error_code error;
  const fs::file_status status = fs::symlink_status(path, error);
  return fs::exists(status) && !fs::is_regular_file(status);
}

bool hasOtherNames(const std::string& path) {
  std::error_code error;
  if (!fs::is_regular_file(fs::symlink_status(path, error))) return false;
  const auto count = fs::hard_link_count(path, error);
  // A failed count is returned as the highest number, so the error has to be looked at as well.
  return !error && count > 1;
}

std::string resolveFolderOf(const std::string& path) {
  const fs::path given(path);
  // A bare name, or a path that ends in a separator, is given back unchanged.
  if (!given.has_parent_path() || !given.has_filename()) return path;
  std::error_code error;
  const fs::path folder = fs::canonical(given.parent_path(), error);
  return error ? path : (folder / given.filename()).string();
}

bool isSameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return fs::equivalent(a, b, error);
}

int64_t fileSize(const std::string& path) {
  // Without this an empty path would count as missing and give -1.
  if (path.empty()) return 0;
  std::error_code error;
  const auto size = fs::file_size(path, error);
  if (!error) return static_cast<int64_t>(size);
  // Taking the size also fails for a directory, which exists and so gives 0.
  return fileExists(path) ? 0 : -1;
}

std::string joinPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!path.empty() && !path.ends_with(pathSeparator())) path += pathSeparator();
  // Only one leading separator is taken off: "/a/" and "/b" give "/a/b", while an empty directory
  // leaves "/b" as it is.
  if (!path.empty() && name.starts_with(pathSeparator())) name.remove_prefix(1);
  return path.append(name);
}

std::string fileNameOf(std::string_view path) {
  // Without a separator the search gives npos, and npos + 1 wraps to 0, so the whole path is
  // taken.
  return std::string(path.substr(path.find_last_of("/\\") + 1));
}

// "/a/b.tar.gz" gives "/a", "b.tar" and "gz"; "/b.txt" gives "", "/b" and "txt"; ".profile" gives
// an empty base and the extension "profile". A dot in a directory's name is not looked at.
void splitPath(std::string_view path, std::string& directory, std::string& base,
               std::string& extension) {
  const size_t separator = path.find_last_of("/\\");
  const bool hasDirectory = separator != path.npos && separator != 0;
  const std::string name(hasDirectory ? path.substr(separator + 1) : path);
  const size_t dot = name.rfind('.');
  directory = path.substr(0, hasDirectory ? separator : 0);
  base = name.substr(0, dot);
  extension = dot == name.npos ? "" : name.substr(dot + 1);
}

int uniqueFilePath(const std::string& directory, const std::string& name,
                   const std::string& extension, std::string& path, int maxTries) {
  const std::string ending = extension.empty() ? "" : "." + extension;
  // Number 0 is the plain name, so 3 tries check up to four paths. "(1)" is tried even when
  // `maxTries` is 0 or less. The path found is not reserved, as no file is created.
  for (int number = 0; number <= std::max(maxTries, 1); ++number) {
    const std::string counter = number == 0 ? "" : "(" + std::to_string(number) + ")";
    const std::string candidate = joinPath(directory, name + counter + ending);
    if (!fileExists(candidate)) {
      path = candidate;
      return number;
    }
  }
  return -1;
}

bool moveFile(const std::string& source, const std::string& target) {
  const auto result = platform::renameWithoutReplacing(source, target);
  // Only a move between devices falls back to copying; other failures, such as an existing target,
  // are final.
  if (result == platform::RenameResult::OtherDevice) return moveToOtherDevice(source, target);
  return result == platform::RenameResult::Done;
}

std::optional<std::string> removeLink(const std::string& path) {
  std::error_code error;
  if (!fs::is_symlink(fs::symlink_status(path, error))) return std::nullopt;
  // The text has to be read while the link is still there.
  std::string text = fs::read_symlink(path, error).string();
  if (error || !fs::remove(path, error)) return std::nullopt;
  return text;
}

bool replaceFile(const std::string& source, const std::string& target) {
  std::error_code error;
  fs::rename(source, target, error);
  return !error;
}

bool removeDirectory(const std::string& path) {
  // With a final separator the system would follow a link to a directory.
  const std::string entry = path.substr(0, path.find_last_not_of(pathSeparator()) + 1);
  std::error_code error;
  // On failure remove_all() returns the highest number, which is above 0, so the error is checked
  // too.
  return fs::remove_all(entry, error) > 0 && !error;
}

bool removeFile(const std::string& path) {
  std::error_code error;
  // fs::remove() would also delete an empty directory, hence the check. A link to a directory is
  // not one itself and is removed.
  return !fs::is_directory(fs::symlink_status(path, error)) && fs::remove(path, error);
}

std::vector<std::string> fileNamesIn(const std::string& directory) {
  std::vector<std::string> names;
  std::error_code error;
  // increment() reports through `error`, where ++ would throw. The names come in no particular
  // order.
  for (fs::directory_iterator entry(directory, error), end; !error && entry != end;
       entry.increment(error)) {
    names.push_back(entry->path().filename().string());
  }
  return names;
}

bool createDirectories(const std::string& path) {
  fs::path partial;
  for (const fs::path& part : fs::path(path)) {
    partial /= part;
    // A final separator gives an empty last part, which is skipped. Single results are not looked
    // at, since the check at the end decides.
    if (!part.empty()) platform::makePrivateDirectory(partial.string());
  }
  return isDirectory(path);
}

}  // namespace lvrx
