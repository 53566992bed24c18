#include "vkm/storereplacement.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "common/files.h"
#include "common/text.h"
#include "vkm/cfsformat.h"
#include "vkm/vkmlog.h"

namespace vkm {
namespace {

constexpr std::string_view kCopyExtension = ".bak";
constexpr char kSeparator = '\n';

std::string copyPathOf(const std::string& storePath) {
  return storePath + std::string(kCopyExtension);
}

std::string journalPath(const std::string& folder) {
  return lvrx::joinPath(folder, kResetJournalName);
}

void removeJournal(const std::string& folder) {
  lvrx::removeFile(journalPath(folder));
  lvrx::syncDirectoryOf(journalPath(folder));
}

void putBack(const std::map<std::string, std::string>& oldContents) {
  for (const auto& [path, content] : oldContents) {
    if (!lvrx::writeFileAtomically(path, content)) vkmlog::log("cannot put back the store ", path);
  }
}

// Only names of store files: the journal must not lead anywhere else.
bool isStoreFileName(std::string_view name) {
  if (!name.ends_with(kStoreExtension)) return false;
  name.remove_suffix(kStoreExtension.size());
  return name.size() == 32 && name.find_first_not_of("0123456789abcdef") == name.npos;
}

// The store files that a journal names. One that is not a whole list of store file names is
// damaged; since it was written only once every copy existed, every copy in the folder is named.
std::vector<std::string> namesInJournal(const std::string& folder, const std::string& journal) {
  std::vector<std::string> names = lvrx::splitString(journal, kSeparator);
  if (!names.empty() && names.back().empty()) names.pop_back();
  if (journal.ends_with(kSeparator) && std::ranges::all_of(names, isStoreFileName)) return names;
  vkmlog::log("the journal of the reset is damaged; finishing with every copy in ", folder);
  names.clear();
  for (std::string name : lvrx::fileNamesIn(folder)) {
    if (!name.ends_with(kCopyExtension)) continue;
    name.resize(name.size() - kCopyExtension.size());
    if (isStoreFileName(name)) names.push_back(std::move(name));
  }
  return names;
}

}  // namespace

StoreReplacement::StoreReplacement(std::string folder) : folder_(std::move(folder)) {}

StoreReplacement::~StoreReplacement() {
  for (const std::string& path : storePaths_) lvrx::removeFile(copyPathOf(path));
}

std::string StoreReplacement::add(const std::string& storePath) {
  storePaths_.insert(storePath);
  return copyPathOf(storePath);
}

bool StoreReplacement::commit() {
  std::string journal;
  for (const std::string& path : storePaths_) journal += lvrx::fileNameOf(path) + kSeparator;
  if (!lvrx::writeFileAtomically(journalPath(folder_), journal)) {
    vkmlog::log("cannot write the journal of the reset in ", folder_);
    return false;
  }
  std::map<std::string, std::string> replaced;
  for (const std::string& path : storePaths_) {
    auto oldContent = lvrx::readFile(path);
    if (!oldContent || !lvrx::replaceFile(copyPathOf(path), path)) {
      putBack(replaced);
      removeJournal(folder_);
      return false;
    }
    replaced.emplace(path, std::move(*oldContent));
  }
  lvrx::syncDirectoryOf(journalPath(folder_));
  removeJournal(folder_);
  return true;
}

bool unfinishedStoreReplacement(const std::string& folder) {
  return lvrx::fileExists(journalPath(folder));
}

void finishStoreReplacement(const std::string& folder) {
  const std::optional<std::string> journal = lvrx::readFile(journalPath(folder));
  if (!journal) return;
  bool finished = true;
  for (const std::string& name : namesInJournal(folder, *journal)) {
    const std::string path = lvrx::joinPath(folder, name);
    // A store without a copy was replaced before the interruption.
    if (lvrx::fileExists(copyPathOf(path)) && !lvrx::replaceFile(copyPathOf(path), path)) {
      vkmlog::log("cannot replace the store ", path);
      finished = false;
    }
  }
  lvrx::syncDirectoryOf(journalPath(folder));
  if (!finished) return;  // The next start tries again, with the copies that are left.
  removeJournal(folder);
  vkmlog::log("finished the interrupted reset of the login key in ", folder);
}

}  // namespace vkm
