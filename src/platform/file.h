#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

namespace lvrx::platform {

// An open file, unbuffered and not inherited by child processes. Everything but createTemporary()
// is safe in a signal handler.
class File {
 public:
  // Update writes from the start without cutting the file short.
  enum class Mode { Read, Overwrite, Append, Update };
  // Private: a file opened to write is for the user alone, whether it is created or already there,
  // and is never reached through a symbolic link, which could lead to anybody's file.
  // Umask: a created file gets what the process's umask leaves of 0666; an existing one is kept.
  enum class Access { Private, Umask };

  File() = default;
  // Overwrite, Append and Update create a missing file.
  File(const char* path, Mode mode, Access access = Access::Umask);
  File(File&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}
  File& operator=(File&& other) noexcept;
  ~File() { close(); }

  // As the constructor, but nothing is opened unless `path` leads to a regular file: a device, a
  // pipe or a directory could be read or written without end, or block the opening itself.
  static File openRegular(const char* path, Mode mode, Access access = Access::Umask);

  // A new file that only the user can read. Its path is `path` with a random ending, and is stored
  // there.
  static File createTemporary(std::string& path);

  bool isOpen() const { return descriptor_ >= 0; }
  int descriptor() const { return descriptor_; }

  // Fills `buffer`, or less of it at the end of the file. Returns the count; nothing on failure.
  std::optional<size_t> read(std::span<char> buffer);

  bool write(std::string_view bytes);
  bool seek(int64_t offset);
  int64_t size() const;  // -1 on failure.
  bool sync();           // Waits until the content is on the disk.
  bool close();          // False when the system reports a late write error.

 private:
  void open(const char* path, Mode mode, Access access, bool regularOnly);

  int descriptor_ = -1;
};

// Writes all of `bytes`, waiting for a non-blocking pipe to take them. Safe in a signal handler.
bool writeAll(int descriptor, std::string_view bytes);

// Takes group and other access from an existing file or directory, never adding any. False when
// nothing is there or the change fails.
bool restrictToUser(const std::string& path);

// Makes one directory for the user alone; an existing one keeps its permissions. False only when
// it could not be made for another reason than being there.
bool makePrivateDirectory(const std::string& path);

enum class RenameResult { Done, OtherDevice, Failed };

// Fails when `target` exists.
RenameResult renameWithoutReplacing(const std::string& source, const std::string& target);

}  // namespace lvrx::platform
