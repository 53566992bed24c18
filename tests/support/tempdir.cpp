/*
 * Owns a uniquely named folder below the system's temporary folder from construction to
 * destruction, and resolves the names given to it against that folder.
 */
#include "support/tempdir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "common/files.h"

namespace lvrx::test {

TempDir::TempDir() : path_(std::filesystem::temp_directory_path() / "lvrx-test-XXXXXX") {
  // `mkdtemp` replaces the X's in place, so `path_` holds the real name from here on.
  if (!mkdtemp(path_.data())) throw std::runtime_error("cannot create " + path_);
}

TempDir::~TempDir() { removeDirectory(path_); }

std::string TempDir::file(std::string_view name) const { return joinPath(path_, name); }

std::string TempDir::write(std::string_view name, std::string_view content) const {
  const std::string path = file(name);
  createDirectories(std::filesystem::path(path).parent_path());
  if (!writeFile(path, content)) throw std::runtime_error("cannot write " + path);
  return path;
}

std::string TempDir::read(std::string_view name) const { return readFile(file(name)).value_or(""); }

}  // namespace lvrx::test
