#pragma once

#include <string>
#include <string_view>

namespace lvrx::test {

// A fresh folder that is deleted with everything in it.
class TempDir {
 public:
  TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  const std::string& path() const { return path_; }

  // The path of `name` in the folder.
  std::string file(std::string_view name) const;

  // Writes a file, with any folders in `name`, and returns its path.
  std::string write(std::string_view name, std::string_view content) const;

  // The content of a file; "" when it is missing.
  std::string read(std::string_view name) const;

 private:
  std::string path_;
};

}  // namespace lvrx::test
