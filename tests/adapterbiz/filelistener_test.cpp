/*
 * Tests that progress reports are throttled for each transfer separately, on a clock the test
 * sets, and that a failure ends both the throttling and the transfer task.
 */
#include <gtest/gtest.h>

#include "adapterbiz/listener/cqzfilelistener.h"
#include "adapterbiz/recordedevents.h"
#include "adapterbiz/transfertasks.h"

namespace lvrx::test {
namespace {

TEST(FileListener, ThrottlesEachTransferUntilItEnds) {
  RecordedEvents events;
  int64_t now = 100;
  CQZFileListener listener(events.poster(), [&] { return now; });
  const auto reports = [&](const std::string& id) {
    listener.onFileDownloadProgressBlk(id, "url", 50);
    return events.take().size() == 1;
  };

  EXPECT_TRUE(reports("a"));
  EXPECT_TRUE(reports("b"));
  now = 101;
  EXPECT_FALSE(reports("a"));
  now = 102;
  EXPECT_TRUE(reports("a"));
  EXPECT_FALSE(reports("a"));

  addTransferTask("ann@one.test", "a", "session");
  listener.onFileDownloadFailureBlk("a", "url", {404, ""});
  EXPECT_EQ(events.take().at(0)["param"]["sessionId"], "session");
  EXPECT_FALSE(removeTransferTask("a"));
  // The clock still reads 102, so this report gets through only because the failure cleared the
  // throttle.
  EXPECT_TRUE(reports("a"));
}

}  // namespace
}  // namespace lvrx::test
