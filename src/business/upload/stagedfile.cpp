#include "business/upload/stagedfile.h"

#include <filesystem>

#include "common/files.h"
#include "common/ids.h"

namespace lvrx {

namespace fs = std::filesystem;

StagedFile::StagedFile(std::string destination, Access access)
    : destination_(std::move(destination)),
      path_(fs::path(destination_).replace_filename("." + createGuid() + ".part")),
      access_(access) {
  // Writers that come later truncate the file but keep its mode.
  if (access_ == Access::Private) {
    const platform::File created(path_.c_str(), platform::File::Mode::Overwrite, access_);
  }
}

StagedFile::~StagedFile() { removeFile(path_); }

bool StagedFile::commit() {
  std::error_code ignored;
  const fs::file_status present = fs::status(destination_, ignored);
  if (fs::exists(present) && !fs::is_regular_file(present)) return false;
  if (access_ == Access::Private) {
    // Whatever wrote the staged file, the result is for the user alone.
    platform::restrictToUser(path_);
  } else if (fs::exists(present)) {
    fs::permissions(path_, present.permissions() & fs::perms::all, ignored);
  }
  return replaceFile(path_, destination_);
}

}  // namespace lvrx
