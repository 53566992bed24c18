#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <variant>

#include "chat/model/fwd.h"

namespace lvrx {

// Messages that "createMessage" has prepared, until a command has sent them. Thread-safe.
//
// A send that fails has mostly stored its message already. Such an entry then keeps only what the
// row lacks, and a later fetch reads the rest back from the row, so that failed sends are not held
// in memory as well as on disk.
class PendingMessageCache {
 public:
  // A stored message, or null.
  using Reader = std::function<MessagePtr(const std::string& sessionId, const std::string& msgId)>;

  static PendingMessageCache& instance();  // Reads back from the account databases.
  explicit PendingMessageCache(Reader read);

  // Replaces an entry with the same id.
  void put(const std::string& msgId, MessagePtr message);

  // The message, or null. A `content` that is not empty replaces the message's. The entry stays,
  // so that a send that fails can be repeated; one that was read back holds the whole message
  // again. Null as well when a failed send's row has gone or been deleted since.
  MessagePtr fetch(const std::string& msgId, const std::string& content);

  // After a send of the entry's message failed: where its row reads back the same in every field
  // that is stored, the entry keeps only the fields that are not.
  void sendFailed(const std::string& msgId);

  // False when there was no such entry.
  bool remove(const std::string& msgId);

 private:
  // Where a failed send's row is, and what it lacks of the message. The sender's own key is not
  // kept: a send fetches it afresh.
  struct Unstored {
    std::string sessionId;
    std::string msgId;
    std::string receiverKey;
    bool isEmail = false;
    bool isOffline = false;
    int32_t suspicious = 0;
  };
  // The common case, at a fraction of the size: the row is under the entry's id and lacks nothing.
  struct Stored {
    std::string sessionId;
  };
  using Entry = std::variant<MessagePtr, Stored, std::unique_ptr<Unstored>>;

  const Reader read_;
  std::mutex mutex_;
  std::map<std::string, Entry> messages_;
};

// A stored message that a send may repeat: null when there is none, or when it was deleted or
// burned, which leaves its row without a body.
MessagePtr readResendable(const std::string& sessionId, const std::string& msgId);

}  // namespace lvrx
