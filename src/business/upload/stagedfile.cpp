#include "business/upload/stagedfile.h"

#include <filesystem>

#include "common/files.h"
#include "common/ids.h"
#include "common/setaside.h"
#include "tlog/log.h"

namespace lvrx {

namespace fs = std::filesystem;
namespace {

std::string& notesFolder() {
  static auto* const folder = new std::string;
  return *folder;
}

std::string stagedName(const std::string& guid) { return "." + guid + ".part"; }

}  // namespace

void StagedFile::keepNotesIn(const std::string& folder) {
  // Through a link, the notes would be another folder's files.
  std::error_code error;
  const fs::file_status entry = fs::symlink_status(folder, error);
  if (fs::exists(entry) && !fs::is_directory(entry)) {
    const SetAside aside = setAsideAsDamaged(folder);
    if (!aside) return;
    LOG_INFO << "not a folder, set aside:" << folder << ", " << aside.describe();
  }
  if (!createDirectories(folder)) return;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    const std::string note = entry.path();
    // A note names nothing but a staged file, whatever its content.
    const std::string path = readFile(note).value_or("");
    if (fileNameOf(path) == stagedName(entry.path().filename())) removeFile(path);
    removeFile(note);
  }
  notesFolder() = folder;
}

StagedFile::StagedFile(std::string destination, Access access)
    : destination_(std::move(destination)),
      guid_(createGuid()),
      path_(fs::path(destination_).replace_filename(stagedName(guid_))),
      note_(notesFolder().empty() ? "" : joinPath(notesFolder(), guid_)),
      access_(access) {
  std::error_code ignored;
  if (!note_.empty()) writeFile(note_, fs::absolute(path_, ignored).string());
  // Writers that come later truncate the file but keep its mode.
  if (access_ == Access::Private) {
    const platform::File created(path_.c_str(), platform::File::Mode::Overwrite, access_);
  }
}

StagedFile::~StagedFile() {
  removeFile(path_);
  if (!note_.empty()) removeFile(note_);
}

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
