#include "vkm/storereplacement.h"

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "common/files.h"
#include "common/setaside.h"
#include "common/text.h"
#include "vkm/cfsformat.h"
#include "vkm/storecondition.h"
#include "vkm/vkmlog.h"

namespace vkm {
namespace {

constexpr char kSeparator = '\n';

// Whether an old copy may take the place of the store of that file name.
using CopyCheck = std::function<bool(const std::string& copy, const std::string& storeFileName)>;

std::string copyPathOf(const std::string& storePath) {
  return storePath + std::string(kCopyExtension);
}

std::string oldPathOf(const std::string& storePath) {
  return storePath + std::string(kOldExtension);
}

// Removes the journal and waits until that is on the disk.
bool removeJournal(const std::string& journal) {
  const bool removed = lvrx::removeFile(journal) || !lvrx::entryExists(journal);
  lvrx::syncDirectoryOf(journal);
  return removed;
}

// The journal's text. One that is not a plain file was never written by a batch: it is set aside,
// and the batch, if any, is settled by its copies, as for a damaged journal.
std::optional<std::string> readJournal(const std::string& journal) {
  if (!lvrx::entryExists(journal)) return std::nullopt;
  if (!lvrx::isOtherThanFile(journal)) return lvrx::readFile(journal).value_or("");
  const lvrx::SetAside aside = lvrx::setAsideAsDamaged(journal);
  vkmlog::log("the journal of the reset is not a file: ", journal, ", ", aside.describe());
  return std::string();
}

// Only names of store files: the journal must not lead anywhere else.
bool isStoreFileName(std::string_view name) {
  if (!name.ends_with(kStoreExtension)) return false;
  name.remove_suffix(kStoreExtension.size());
  return name.size() == 32 && name.find_first_not_of("0123456789abcdef") == name.npos;
}

// The store files that a journal names. One that is not a whole list of store file names is
// damaged; since it was written only once every store had its copies, the copies with one of
// `extensions` name them all.
std::vector<std::string> namesInJournal(const std::string& folder, const std::string& journal,
                                        std::initializer_list<std::string_view> extensions) {
  std::vector<std::string> names = lvrx::splitString(journal, kSeparator);
  if (!names.empty() && names.back().empty()) names.pop_back();
  if (journal.ends_with(kSeparator) && std::ranges::all_of(names, isStoreFileName)) return names;
  vkmlog::log("the journal of the reset is damaged; settling it by the copies in ", folder);
  names.clear();
  for (std::string name : lvrx::fileNamesIn(folder)) {
    const auto extension = std::ranges::find_if(
        extensions, [&](std::string_view ending) { return name.ends_with(ending); });
    if (extension == extensions.end()) continue;
    name.resize(name.size() - extension->size());
    if (isStoreFileName(name) && std::ranges::count(names, name) == 0) {
      names.push_back(std::move(name));
    }
  }
  return names;
}

// Keeps a copy that may not take its store's place; a link or a directory there never blocks a
// batch. False when it stays.
bool setCopyAside(const std::string& copy, std::string_view why) {
  const lvrx::SetAside aside = lvrx::setAsideAsDamaged(copy);
  if (aside)
    vkmlog::log(why, copy, "; the store stays as it is, and the copy is ", aside.describe());
  return static_cast<bool>(aside);
}

// Drops a copy that is no longer needed.
bool dropCopy(const std::string& copy) {
  if (!lvrx::entryExists(copy)) return true;
  if (lvrx::isOtherThanFile(copy)) return setCopyAside(copy, "not a file: ");
  return lvrx::removeFile(copy);
}

// Gives the store the content it had before the batch, which its old copy keeps, and drops both
// copies, the old one first: a new copy left by a crash then tells that the store holds its old
// content. A store that has not moved holds it already and is not renamed over, which may fail
// for the very reason its move failed. Without `isWhole` the copies are this batch's own; otherwise
// an old copy that is not whole never takes the store's place: it is set aside, and the store
// stays.
bool putBack(const std::string& storePath, const CopyCheck* isWhole) {
  const std::string old = oldPathOf(storePath);
  if (lvrx::entryExists(old)) {
    const std::optional<std::string> kept =
        lvrx::isOtherThanFile(old) ? std::nullopt : lvrx::readFile(old);
    const bool unmoved =
        kept && !lvrx::isOtherThanFile(storePath) && kept == lvrx::readFile(storePath);
    if (unmoved) {
      if (!lvrx::removeFile(old)) return false;
    } else if (!isWhole || (*isWhole)(old, lvrx::fileNameOf(storePath))) {
      if (!lvrx::replaceFile(old, storePath)) return false;
    } else if (!setCopyAside(old, "the old content of a store is damaged: ")) {
      return false;
    }
  }
  return dropCopy(copyPathOf(storePath));
}

// Puts back every store that the journal names; removes the journal once all are back.
bool undo(const std::string& folder, const std::vector<std::string>& names,
          const CopyCheck* isWhole) {
  bool undone = true;
  for (const std::string& name : names) {
    const std::string path = lvrx::joinPath(folder, name);
    if (!putBack(path, isWhole)) {
      vkmlog::log("cannot put back the store ", path);
      undone = false;
    }
  }
  const std::string journal = lvrx::joinPath(folder, kResetJournalName);
  lvrx::syncDirectoryOf(journal);
  return undone && removeJournal(journal);
}

// An earlier release's batch that began to move: each store with a copy left has not moved. The
// copy is under a key that the app has not given, so only its shape tells that it is whole.
bool finishEarlierReplacement(const std::string& folder, const std::string& journal) {
  bool finished = true;
  for (const std::string& name : namesInJournal(folder, journal, {kCopyExtension})) {
    const std::string path = lvrx::joinPath(folder, name);
    const std::string copy = copyPathOf(path);
    if (!lvrx::entryExists(copy)) continue;
    const bool moved = isWholeStoreFile(copy, std::nullopt)
                           ? lvrx::replaceFile(copy, path)
                           : setCopyAside(copy, "the new content of a store is damaged: ");
    if (!moved) {
      vkmlog::log("cannot replace the store ", path);
      finished = false;
    }
  }
  const std::string journalPath = lvrx::joinPath(folder, kEarlierResetJournalName);
  lvrx::syncDirectoryOf(journalPath);
  return finished && removeJournal(journalPath);
}

}  // namespace

StoreReplacement::StoreReplacement(std::string folder) : folder_(std::move(folder)) {}

StoreReplacement::~StoreReplacement() {
  for (const std::string& path : storePaths_) lvrx::removeFile(copyPathOf(path));
}

void StoreReplacement::removeOldContent() const {
  for (const std::string& path : storePaths_) lvrx::removeFile(oldPathOf(path));
}

std::string StoreReplacement::add(const std::string& storePath) {
  storePaths_.insert(storePath);
  return copyPathOf(storePath);
}

bool StoreReplacement::commit() {
  std::vector<std::string> names;
  for (const std::string& path : storePaths_) {
    const std::optional<std::string> content = lvrx::readFile(path);
    if (!content || !lvrx::writeFileAtomically(oldPathOf(path), *content)) {
      vkmlog::log("cannot keep the content of the store ", path);
      removeOldContent();
      return false;
    }
    names.push_back(lvrx::fileNameOf(path));
  }
  std::string journal;
  for (const std::string& name : names) journal += name + kSeparator;
  const std::string journalPath = lvrx::joinPath(folder_, kResetJournalName);
  if (!lvrx::writeFileAtomically(journalPath, journal)) {
    vkmlog::log("cannot write the journal of the reset in ", folder_);
    removeOldContent();
    return false;
  }

  const bool moved = std::ranges::all_of(storePaths_, [](const std::string& path) {
    if (lvrx::replaceFile(copyPathOf(path), path)) return true;
    vkmlog::log("cannot replace the store ", path);
    return false;
  });
  // The batch is made once its journal is gone.
  bool made = moved;
  if (made) {
    lvrx::syncDirectoryOf(journalPath);
    made = removeJournal(journalPath);
  }
  if (!made) {
    if (!undo(folder_, names, nullptr))
      vkmlog::log("the next start puts back the stores in ", folder_);
    return false;
  }
  removeOldContent();
  return true;
}

bool unfinishedStoreReplacement(const std::string& folder) {
  return lvrx::entryExists(lvrx::joinPath(folder, kResetJournalName)) ||
         lvrx::entryExists(lvrx::joinPath(folder, kEarlierResetJournalName));
}

bool settleStoreReplacement(const std::string& folder, const StoreKeyOf& keyOf) {
  bool settled = true;
  if (const auto journal = readJournal(lvrx::joinPath(folder, kEarlierResetJournalName))) {
    settled = finishEarlierReplacement(folder, *journal);
    if (settled) vkmlog::log("finished the interrupted reset of the login key in ", folder);
  }
  if (const auto journal = readJournal(lvrx::joinPath(folder, kResetJournalName))) {
    const CopyCheck isWhole = [&](const std::string& copy, const std::string& storeFileName) {
      return isWholeStoreFile(copy, keyOf(storeFileName));
    };
    const bool undone =
        undo(folder, namesInJournal(folder, *journal, {kCopyExtension, kOldExtension}), &isWhole);
    if (undone) vkmlog::log("undid the interrupted reset of the login key in ", folder);
    settled = settled && undone;
  }
  return settled && !unfinishedStoreReplacement(folder);
}

}  // namespace vkm
