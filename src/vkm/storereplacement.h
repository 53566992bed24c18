// Replaces several store files by copies under a new key, all of them or none, also across a
// crash. While a batch runs, beside each store file of the folder lie
//
//   <store>.bak       its copy under the new key, written by the caller
//   <store>.old       its content before the batch, kept before the first move
//   keyreset.undo     the journal: the names of the store files, one a line, written once every
//                     old content is kept and removed once every store has moved
//
// Until its journal is removed the batch has not happened: whoever finds the journal, the next
// start or the next batch, puts back the old content of each store that has moved. Earlier
// releases wrote the journal "keyreset.journal" without keeping old content, and a start finishes
// the moves of such a batch instead. Callers hold the library's mutex.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace vkm {

inline constexpr std::string_view kResetJournalName = "keyreset.undo";
inline constexpr std::string_view kEarlierResetJournalName = "keyreset.journal";
// What follows a store file's name in the names of its copies during a batch.
inline constexpr std::string_view kCopyExtension = ".bak";
inline constexpr std::string_view kOldExtension = ".old";

class StoreReplacement {
 public:
  explicit StoreReplacement(std::string folder);
  StoreReplacement(const StoreReplacement&) = delete;
  StoreReplacement& operator=(const StoreReplacement&) = delete;

  // Deletes the copies that are left: they hold private keys under a key that was never adopted.
  ~StoreReplacement();

  // Returns the path at which the caller is to write the copy of a store file of the folder.
  std::string add(const std::string& storePath);

  // Moves each copy over its store. If one move fails, puts back the stores replaced before it;
  // what cannot be put back now is left, with the journal, to settleStoreReplacement().
  bool commit();

 private:
  void removeOldContent() const;

  const std::string folder_;
  std::set<std::string> storePaths_;
};

// The key under which the app opens the store of a file name, where the folder's list tells whose
// store it is.
using StoreKeyOf = std::function<std::optional<std::string>(const std::string& storeFileName)>;

// Settles the batch that a journal of the folder names, as the start of the library and every
// new batch must. A copy takes its store's place only when it is a whole store, under the key of
// `keyOf` where that is known; any other copy, and a journal that is not a plain file, is set
// aside and never blocks a later batch. True when no journal is left; when a store cannot be put
// back or moved, the journal and the copies that are left stay for the next try.
bool settleStoreReplacement(const std::string& folder, const StoreKeyOf& keyOf);

// Whether a journal is left, so that the copies of the folder are still needed.
bool unfinishedStoreReplacement(const std::string& folder);

}  // namespace vkm
