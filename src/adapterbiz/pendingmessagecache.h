#pragma once

#include <map>
#include <mutex>
#include <string>

#include "chat/model/fwd.h"

namespace lvrx {

// Messages that "createMessage" has prepared, until a command has sent them. Thread-safe.
class PendingMessageCache {
 public:
  static PendingMessageCache& instance();

  // Replaces an entry with the same id.
  void put(const std::string& msgId, MessagePtr message);

  // The message, or null. A `content` that is not empty replaces the message's. The entry stays,
  // so that a send that fails can be repeated.
  MessagePtr fetch(const std::string& msgId, const std::string& content);

  // False when there was no such entry.
  bool remove(const std::string& msgId);

 private:
  std::mutex mutex_;
  std::map<std::string, MessagePtr> messages_;
};

}  // namespace lvrx
