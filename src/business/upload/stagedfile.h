#pragma once

#include <string>

namespace lvrx {

// A path of its own beside `destination`, for a file that must appear there whole or not at all.
// Whatever is still at that path is deleted with the object.
class StagedFile {
 public:
  explicit StagedFile(std::string destination);
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;
  ~StagedFile();

  const std::string& path() const { return path_; }

  // Moves the file to its destination. It replaces a regular file, but no directory or device.
  bool commit();

 private:
  const std::string destination_;
  const std::string path_;
};

}  // namespace lvrx
