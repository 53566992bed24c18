// Replaces several store files by copies under a new key, all of them or none, also across a
// crash: before the first move the batch is written to a journal in the folder,
//
//   keyreset.journal   the names of the store files to replace, one a line
//
// and the next start of the library finishes the moves that it names. Callers hold the library's
// mutex.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace vkm {

inline constexpr std::string_view kResetJournalName = "keyreset.journal";

class StoreReplacement {
 public:
  explicit StoreReplacement(std::string folder);
  StoreReplacement(const StoreReplacement&) = delete;
  StoreReplacement& operator=(const StoreReplacement&) = delete;

  // Deletes the copies that are left: they hold private keys under a key that was never adopted.
  ~StoreReplacement();

  // Returns the path at which the caller is to write the copy of a store file of the folder.
  std::string add(const std::string& storePath);

  // Moves each copy over its store. If one move fails, puts back the stores replaced before it.
  bool commit();

 private:
  const std::string folder_;
  std::set<std::string> storePaths_;
};

// At the start of the library: finishes the replacement that a journal names. Copies without a
// journal belong to a batch that never began to move, and are left to removeStrayCopies(). When a
// move fails, the journal and the copies that are left stay for the next start.
void finishStoreReplacement(const std::string& folder);

// Whether a journal is left, so that the copies of the folder are still needed.
bool unfinishedStoreReplacement(const std::string& folder);

}  // namespace vkm
