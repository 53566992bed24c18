#pragma once

#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "chat/model/tmessage.h"

namespace lvrx {

// Received messages that could not be stored, as on a full disk, by id: they are fetched again
// from the server once writes succeed, since neither a later pull nor a login brings their events
// again. Kept in memory only, for a disk that takes nothing holds no notes either. Thread-safe.
class UnstoredMessages {
 public:
  struct Note {
    std::string sessionId;
    std::string msgId;
    ChatType chatType = ChatType::Single;
    // Of the event that brought it, which counts it when the fetch has stored it.
    int64_t arrivalEventSeqId = 0;
    std::string arrivalGateway;
  };

  // Beyond this many the oldest are let go of: a page of their chat still brings them.
  static constexpr size_t kLimit = 10000;

  void note(const TMessage& message);
  // All the notes, which are forgotten: a fetch that fails notes its message again.
  std::vector<Note> take();
  void note(Note note);
  bool empty();

 private:
  std::mutex mutex_;
  uint64_t noted_ = 0;
  std::map<uint64_t, Note> notes_;  // In the order noted.
  std::map<std::string, uint64_t> orderOf_;
};

}  // namespace lvrx
