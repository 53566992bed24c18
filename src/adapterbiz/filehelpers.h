#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Paths as JavaScript writes them: both "/" and "\" separate their components.
namespace lvrx {

// The names of all that is in a directory; nothing when it cannot be read.
std::optional<std::set<std::string>> listDirectory(const std::string& directory);

// Appends the directory's files that match the wildcard pattern, sorted by name; subdirectories
// are skipped. Returns the list's new size, or 0 when nothing matched.
int findFiles(const std::string& directory, const std::string& pattern,
              std::vector<std::string>& files, bool withDirectory);

// The text behind the last "."; "" when there is none.
std::string getFileExtension(std::string_view name);

// The text behind the last separator, and the text up to and including it. Both give the whole
// path when it has no separator.
std::string getFileName(std::string_view path);
std::string getFileDirectory(std::string_view path);

// An empty path stays empty.
std::string ensureTrailingSeparator(std::string path);

// Copies `source` to `newName` in `directory`, or beside itself when that is empty. Returns 0, or
// -1 with an earlier file of that name left intact.
int copyFileTo(const std::string& directory, const std::string& source, const std::string& newName);

// Whether `path` is a regular file that can be read.
bool canOpenFile(const std::string& path);

// "a.txt" becomes "a(2).txt", and "report" becomes "report2".
std::string numberedFilename(std::string path, int number);

// `path` itself, or else the first of its numbered forms at which there is nothing at all.
std::string makeUniqueFilename(const std::string& path);

}  // namespace lvrx
