#pragma once

#include <string>

#include "platform/file.h"

namespace lvrx {

// A path of its own beside `destination`, for a file that must appear there whole or not at all.
// Whatever is still at that path is deleted with the object.
class StagedFile {
 public:
  using Access = platform::File::Access;

  // Keeps a note in `folder` of each staged file while it exists, and deletes what the notes there
  // name: files that a process ended before it could. Call it before any file is staged. Anything
  // but a directory at `folder` is set aside first, and a link there is removed.
  static void keepNotesIn(const std::string& folder);

  // Private: the file is for the user alone from the start, and `destination` after commit().
  // Umask: an existing destination keeps its permissions, a new one gets the umask's.
  explicit StagedFile(std::string destination, Access access = Access::Umask);
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  ~StagedFile();

  const std::string& path() const { return path_; }

  // Moves the file to its destination. It replaces a regular file, but no directory or device.
  bool commit();

 private:
  const std::string destination_;
  const std::string guid_;
  const std::string path_;
  const std::string note_;  // Empty without a folder for notes.
  const Access access_;
};

}  // namespace lvrx
