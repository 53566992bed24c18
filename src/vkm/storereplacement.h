#pragma once

#include <set>
#include <string>

namespace vkm {

// Replaces several store files by their copies, all of them or none.
class StoreReplacement {
 public:
  StoreReplacement() = default;
  StoreReplacement(const StoreReplacement&) = delete;
  StoreReplacement& operator=(const StoreReplacement&) = delete;

  // Deletes the copies that are left: they hold private keys under a key that was never adopted.
  ~StoreReplacement();

  // Returns the path at which the caller is to write the copy.
  std::string add(const std::string& storePath);

  // Moves each copy over its store. If one move fails, puts back the stores replaced before it.
  bool commit();

 private:
  std::set<std::string> storePaths_;
};

}  // namespace vkm
