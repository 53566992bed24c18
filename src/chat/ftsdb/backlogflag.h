#pragma once

#include <string>

#include "platform/file.h"

namespace lvrx {

// Tells the next process whether this one ended with work left for the indexer. It is a file of one
// byte rather than a row of the index, because it is set inside the chat database's COMMIT, which
// must not wait for a search. It outlives a killed process, but is not synced to the disk. Anything
// but a regular file in its place is set aside, a link removed, and the index counts as behind.
//
// Not thread-safe.
class BacklogFlag {
 public:
  explicit BacklogFlag(const std::string& indexPath);

  bool isSet() const { return isSet_; }
  void set(bool value);

 private:
  platform::File file_;
  bool isSet_ = false;
};

}  // namespace lvrx
