#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Failures are results; nothing here throws or logs.
namespace lvrx {

// True for a directory too.
bool fileExists(const std::string& path);
bool localPathExists(const std::string& localPath);
bool isDirectory(const std::string& path);
// Also through links. Only such a file has content to read or room to write: a device or a pipe
// may never end.
bool isRegularFile(const std::string& path);
// A regular file, also through links, that this process may open to read: the readers below take
// nothing else.
bool isReadableFile(const std::string& path);

// What is at `path` itself, links not followed: a dangling link exists, and a link to a file is
// something other than a file. Code that keeps its own files in a folder opens none through a link,
// which could lead anywhere.
bool entryExists(const std::string& path);
bool isOtherThanFile(const std::string& path);

// Whether the regular file at `path` has more than one name (hard links).
bool hasOtherNames(const std::string& path);

// `path` with the links and dots of its folder resolved, but not its last name; as given when the
// folder does not exist.
std::string resolveFolderOf(const std::string& path);

// Whether both paths lead to one existing file.
bool isSameFile(const std::string& a, const std::string& b);

// -1 when nothing is there; 0 for an empty path and for anything but a regular file.
int64_t fileSize(const std::string& path);

inline std::string pathSeparator() { return "/"; }

// `directory` and `name` with one separator between them; just `name` when `directory` is empty.
std::string joinPath(std::string_view directory, std::string_view name);

// The text behind the last "/" or "\"; the whole path when it has neither.
std::string fileNameOf(std::string_view path);

// Splits at the last "/" or "\" (one in first place stays in the name), then at the name's last
// ".". The extension has no dot.
void splitPath(std::string_view path, std::string& directory, std::string& base,
               std::string& extension);

// Finds the first free path of "name.extension", "name(1).extension" and so on up to `maxTries`.
// Returns 0 or the number used; -1, with `path` unchanged, when all are taken.
int uniqueFilePath(const std::string& directory, const std::string& name,
                   const std::string& extension, std::string& path, int maxTries);

// Moves a file or directory, also to another device. Fails when `target` exists.
bool moveFile(const std::string& source, const std::string& target);

// Removes `path` if it is a symbolic link, and leaves what it leads to as it is. The link's text;
// nothing when no link is there or it could not be removed.
std::optional<std::string> removeLink(const std::string& path);

// Renames within one device, replacing `target` in one step.
bool replaceFile(const std::string& source, const std::string& target);

// Creates or overwrites `target`. Copying a file onto itself succeeds and changes nothing. The
// readers and writers of content below take regular files only, and fail for anything else.
bool copyFile(const std::string& source, const std::string& target);
// The same, but the target is for the user alone and on the disk when this returns.
bool copyPrivateFile(const std::string& source, const std::string& target);

// Deletes a file or a whole tree; links are deleted, never followed. False when nothing is there.
bool removeDirectory(const std::string& path);

// Deletes a file, never a directory.
bool removeFile(const std::string& path);

// The names of the entries of a directory, not of its subdirectories; none when it is unreadable.
std::vector<std::string> fileNamesIn(const std::string& directory);

// Creates what is missing of the path, each new directory for the user alone. True when the
// directory exists afterwards.
bool createDirectories(const std::string& path);

// Hands the content to `consume` piece by piece. False for a directory or when reading fails.
bool readFileBlocks(const std::string& path, const std::function<void(std::string_view)>& consume);

// The whole content; nothing for a directory or when reading fails.
std::optional<std::string> readFile(const std::string& path);

// Exactly `length` bytes from `offset`; nothing when the file does not hold them.
std::optional<std::string> readFileRange(const std::string& path, int64_t offset, int64_t length);

// No range is ever mapped: the result is always null, so read it with readFileRange().
inline const char* mapFileRange(const std::string&, int64_t /*offset*/, int64_t /*length*/) {
  return nullptr;
}
inline void unmapFileRange(const char*, int64_t /*length*/) {}

// Creates or overwrites the file in place.
bool writeFile(const std::string& path, std::string_view content);

// Writes a temporary file beside `path`, syncs it and renames it, so that `path` holds the old or
// the new content whatever happens. Only the user can read the new file.
bool writeFileAtomically(const std::string& path, std::string_view content);

// Whether `name` is that of a temporary file that writeFileAtomically() leaves beside a file named
// `targetName` when it is cut short.
bool isTemporaryFileOf(std::string_view name, std::string_view targetName);

// Waits until a rename to `path` is on the disk, where the file system can tell.
void syncDirectoryOf(const std::string& path);

// Writes `text` and a NUL byte; does nothing when either argument is empty.
void writeTextFile(const std::string& path, const std::string& text);

// Appends the content to `text` if the file can be read.
void readTextFile(const std::string& path, std::string& text);

}  // namespace lvrx
