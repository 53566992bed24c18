#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "adapterbiz/pendingmessagecache.h"
#include "adapterbiz/transfertasks.h"
#include "chat/model/tmessage.h"

namespace lvrx {
namespace {

// Stored rows by message id. The cache's key is the id that the app knows, which a send may change.
struct Rows {
  PendingMessageCache::Reader reader() {
    return [this](const std::string&, const std::string& msgId) -> MessagePtr {
      const auto found = rows.find(msgId);
      return found == rows.end() ? nullptr : std::make_shared<TMessage>(found->second);
    };
  }
  std::map<std::string, TMessage> rows;
};

MessagePtr draft(const std::string& content) {
  auto message = std::make_shared<TMessage>("ann", "bob", ChatType::Single, content);
  message->fillDefaults();
  message->receiverKey = "bob's key";
  return message;
}

TEST(PendingMessageCache, KeepsAMessageAndItsLatestContentUntilItIsRemoved) {
  Rows stored;
  PendingMessageCache cache(stored.reader());
  cache.put("m", draft("first"));
  EXPECT_EQ(cache.fetch("m", "")->content, "first");
  cache.fetch("m", "second");
  EXPECT_EQ(cache.fetch("m", "")->content, "second");
  EXPECT_TRUE(cache.remove("m"));
  EXPECT_EQ(cache.fetch("m", ""), nullptr);
}

// Under the id it was created with and without a key of its own, or under another id with a key.
TEST(PendingMessageCache, AFailedSendThatIsStoredIsReadBackWithWhatItsRowLacks) {
  for (const bool renamed : {false, true}) {
    Rows stored;
    PendingMessageCache cache(stored.reader());
    const MessagePtr message = draft("first");
    if (!renamed) message->receiverKey.clear();
    const std::string id = renamed ? "m" : message->msgId;
    cache.put(id, message);
    stored.rows[message->msgId] = *message;
    cache.sendFailed(id);
    stored.rows[message->msgId].status = SendStatus::Failed;  // Shows that fetch reads the row.

    const MessagePtr again = cache.fetch(id, "second");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->status, SendStatus::Failed);
    EXPECT_EQ(again->receiverKey, message->receiverKey);
    EXPECT_EQ(again->content, "second");
    EXPECT_EQ(cache.fetch(id, ""), again);  // Held whole again, with its new content.

    stored.rows.erase(message->msgId);
    cache.sendFailed(id);
    EXPECT_EQ(cache.fetch(id, ""), again);  // Not stored: kept.
  }
}

TEST(PendingMessageCache, KeepsAFailedSendWhoseRowDiffers) {
  for (const auto& change : std::vector<std::function<void(TMessage&)>>{
           [](TMessage& row) { row.content = "other"; },
           [](TMessage& row) { row.atQuarids = "carl"; },
           [](TMessage& row) { row.parentMsgId = "p"; },
       }) {
    Rows stored;
    PendingMessageCache cache(stored.reader());
    const MessagePtr message = draft("first");
    cache.put("m", message);
    stored.rows[message->msgId] = *message;
    change(stored.rows[message->msgId]);
    cache.sendFailed("m");
    EXPECT_EQ(cache.fetch("m", ""), message);
  }
}

TEST(TransferTasks, AreCancelledByTheirExactAddress) {
  addTransferTask("ann", "up", "");
  addTransferTask("ann", "down", "ann:bob");
  addTransferTask("Ann", "other", "Ann:bob");
  EXPECT_TRUE(cancelTransferTasksOf("ann"));
  EXPECT_FALSE(cancelTransferTasksOf("ann"));
  EXPECT_EQ(getTransferTaskExtra("down"), "");
  EXPECT_EQ(getTransferTaskExtra("other"), "Ann:bob");
}

}  // namespace
}  // namespace lvrx
