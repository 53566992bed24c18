#include "vkm/straycopies.h"

#include <string_view>

#include "common/files.h"
#include "vkm/cfsformat.h"
#include "vkm/storelist.h"
#include "vkm/storereplacement.h"
#include "vkm/vkmlog.h"

namespace vkm {
namespace {

constexpr size_t kStoreNameSize = 32;
constexpr size_t kGuidTextSize = 32;
constexpr std::string_view kBackupEnding = "_s.cfs";

bool isHex(std::string_view text, std::string_view digits) {
  return text.find_first_not_of(digits) == text.npos;
}

// What follows "<store name>.cfs" in the name of a copy of a reset, or of a draft of a new store.
bool isCopySuffix(std::string_view suffix) {
  if (suffix == kCopyExtension || suffix == kOldExtension) return true;
  return suffix.size() == 1 + kGuidTextSize && suffix[0] == '.' &&
         isHex(suffix.substr(1), "0123456789ABCDEF");
}

// Cuts the ending that writeFileAtomically() gives its temporary file.
bool removeTemporaryEnding(std::string_view name, std::string_view& suffix) {
  constexpr size_t kEndingSize = 7;  // "." and six characters.
  if (suffix.size() < kEndingSize ||
      !lvrx::isTemporaryFileOf(name, name.substr(0, name.size() - kEndingSize))) {
    return false;
  }
  suffix.remove_suffix(kEndingSize);
  return true;
}

// "<store name>_s.cfs" is the intermediate file of a backup; a store file itself is no stray.
bool isStray(std::string_view name) {
  if (lvrx::isTemporaryFileOf(name, kResetJournalName) ||
      lvrx::isTemporaryFileOf(name, kEarlierResetJournalName) ||
      lvrx::isTemporaryFileOf(name, kStoreListName)) {
    return true;
  }
  if (name.size() <= kStoreNameSize || !isHex(name.substr(0, kStoreNameSize), "0123456789abcdef")) {
    return false;
  }
  std::string_view rest = name.substr(kStoreNameSize);
  const bool backup = rest.starts_with(kBackupEnding);
  if (backup) rest.remove_prefix(kBackupEnding.size() - kStoreExtension.size());
  if (!rest.starts_with(kStoreExtension)) return false;
  std::string_view suffix = rest.substr(kStoreExtension.size());
  const bool temporary = removeTemporaryEnding(name, suffix);
  return suffix.empty() ? backup || temporary : isCopySuffix(suffix);
}

}  // namespace

void removeStrayCopies(const std::string& folder) {
  // The copies of a reset that could not be finished are needed by the next start.
  const bool keepCopies = unfinishedStoreReplacement(folder);
  for (const std::string& name : lvrx::fileNamesIn(folder)) {
    if (keepCopies && (name.ends_with(kCopyExtension) || name.ends_with(kOldExtension))) continue;
    if (isStray(name) && lvrx::removeFile(lvrx::joinPath(folder, name))) {
      vkmlog::log("removed the leftover of an interrupted write: ", name);
    }
  }
}

}  // namespace vkm
