/*
 * Helpers that list, copy and name files, on top of std::filesystem and the platform's file
 * wrapper. The path functions split a path at its last separator, and the file functions build
 * their targets from those pieces. Failures come back as an empty optional, 0, false or an error
 * code.
 */
#include "adapterbiz/filehelpers.h"

#include <filesystem>

#include "common/errorcodes.h"
#include "common/files.h"
#include "common/text.h"
#include "platform/file.h"
#include "platform/wildcard.h"

namespace lvrx {
namespace {

constexpr std::string_view kSeparators = "/\\";

// 0 when the path has no separator.
size_t startOfName(std::string_view path) { return path.find_last_of(kSeparators) + 1; }

}  // namespace

std::optional<std::set<std::string>> listDirectory(const std::string& directory) {
  std::set<std::string> names;
  std::error_code error;
  // The overloads with an error code do not throw. A step that fails also ends the loop, so the
  // check behind it turns a half-read directory into no result.
  for (std::filesystem::directory_iterator entry(directory, error), end; !error && entry != end;
       entry.increment(error)) {
    names.insert(entry->path().filename().string());
  }
  if (error) return std::nullopt;
  return names;
}

int findFiles(const std::string& directory, const std::string& pattern,
              std::vector<std::string>& files, bool withDirectory) {
  const auto names = listDirectory(directory);
  if (!names) return 0;
  const std::string base = ensureTrailingSeparator(directory);
  const size_t sizeBefore = files.size();
  for (const std::string& name : *names) {
    if (!platform::matchesWildcard(pattern, name) || isDirectory(base + name)) continue;
    files.push_back(withDirectory ? base + name : name);
  }
  // The size counts what the caller's list already held: 3 entries before and 2 matches give 5,
  // while 3 before and no match give 0.
  return files.size() == sizeBefore ? 0 : static_cast<int>(files.size());
}

std::string getFileExtension(std::string_view name) { return substringAfter(name, ".", true); }

std::string getFileName(std::string_view path) {
  return std::string(path.substr(startOfName(path)));
}

std::string getFileDirectory(std::string_view path) {
  const size_t length = startOfName(path);
  return std::string(length == 0 ? path : path.substr(0, length));
}

std::string ensureTrailingSeparator(std::string path) {
  // For an empty path both sides are 0, so nothing is added; a separator there would turn it into
  // the root.
  if (startOfName(path) != path.size()) path += pathSeparator();
  return path;
}

int copyFileTo(const std::string& directory, const std::string& source,
               const std::string& newName) {
  const std::string base = directory.empty() ? source.substr(0, startOfName(source))
                                             : ensureTrailingSeparator(directory);
  const std::optional<std::string> content = readFile(source);
  // The source is read whole before anything is written, so it may also be the target.
  return content && writeFileAtomically(base + newName, *content) ? kOk : kErrFailed;
}

bool canOpenFile(const std::string& path) {
  return platform::File::openRegular(path.c_str(), platform::File::Mode::Read).isOpen();
}

std::string numberedFilename(std::string path, int number) {
  const size_t dot = path.rfind('.');
  // A dot in a directory's name does not count: "v1.2/report" with 2 becomes "v1.2/report2".
  if (dot == std::string::npos || dot < startOfName(path)) return path + intToString(number);
  return path.insert(dot, "(" + intToString(number) + ")");
}

std::string makeUniqueFilename(const std::string& path) {
  std::string candidate = path;
  // Whatever is there is taken: a file that cannot be read, a pipe, a link that leads nowhere.
  const auto isTaken = [](const std::string& each) {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(each, ignored));
  };
  // Each try starts from `path` again, which gives "a(1).txt", then "a(2).txt", and not
  // "a(1)(2).txt".
  for (int number = 1; isTaken(candidate); ++number) candidate = numberedFilename(path, number);
  return candidate;
}

}  // namespace lvrx
