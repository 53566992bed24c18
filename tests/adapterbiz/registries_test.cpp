#include <gtest/gtest.h>

#include "adapterbiz/pendingmessagecache.h"
#include "adapterbiz/transfertasks.h"
#include "chat/model/tmessage.h"

namespace lvrx {
namespace {

TEST(PendingMessageCache, KeepsAMessageAndItsLatestContentUntilItIsRemoved) {
  PendingMessageCache cache;
  cache.put("m", std::make_shared<TMessage>("ann", "bob", ChatType::Single, "first"));
  EXPECT_EQ(cache.fetch("m", "")->content, "first");
  cache.fetch("m", "second");
  EXPECT_EQ(cache.fetch("m", "")->content, "second");
  EXPECT_TRUE(cache.remove("m"));
  EXPECT_EQ(cache.fetch("m", ""), nullptr);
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
