/*
 * Checks a semaphore that carries a text and a tracker that holds such waits by key. A notifier
 * hands over a reply, and the waiter gets it with a status of success, timeout or cancel. The
 * tracker cases put waits on other threads and end them by reply, by cancelling, by a notice to
 * all, or by destroying the tracker.
 */
#include "common/task/semaphore.h"

#include <gmock/gmock.h>

#include <future>

#include "support/wait.h"

namespace lvrx {
namespace {

using testing::FieldsAre;
using enum TSemaphore::Status;

// Starts a wait without a limit and returns once its key is registered.
std::future<TSemaphore::Result> startWait(TSemaphoreTracker& tracker, const std::string& key) {
  // The key is copied because the wait outlives this call; a limit of 0 means none.
  auto result = std::async(std::launch::async, [&tracker, key] { return tracker.waitFor(key, 0); });
  // Without this pause a notify could come before the key is known, and would be refused.
  EXPECT_TRUE(test::waitUntil([&] { return tracker.contains(key); }));
  return result;
}

TEST(Semaphore, ASignalEndsOneWaitOnly) {
  TSemaphore semaphore;
  EXPECT_THAT(semaphore.wait(1), FieldsAre(Timeout, ""));
  semaphore.notify("early");
  EXPECT_THAT(semaphore.wait(0), FieldsAre(Success, "early"));
  // wait copies the text and leaves it behind, so a later timeout still shows "early".
  EXPECT_EQ(testing::PrintToString(semaphore.wait(1)),
            " [TSemaphore::Result] status: TIMEOUT resp:early");
}

// A reply can be tens of megabytes: the wait that ends with it gets the notified text itself.
TEST(Semaphore, TakeHandsTheTextOver) {
  TSemaphore semaphore;
  std::string reply(1 << 20, 'r');
  // The same address at the end proves that the block was moved all the way; a string of 1 MiB is
  // too long to be stored inside the object.
  const char* const bytes = reply.data();
  semaphore.notify(std::move(reply));
  const TSemaphore::Result taken = semaphore.take(0);
  EXPECT_EQ(taken.status, Success);
  EXPECT_EQ(taken.resp.data(), bytes);
  EXPECT_THAT(semaphore.wait(1), FieldsAre(Timeout, ""));  // Nor is a copy kept.

  semaphore.notify("shared");
  auto first = std::async(std::launch::async, [&] { return semaphore.take(0); });
  EXPECT_THAT(first.get(), FieldsAre(Success, "shared"));
}

TEST(SemaphoreTracker, KeepsAnEarlyReplyOnlyForARegisteredKey) {
  TSemaphoreTracker tracker;
  tracker.setWaiter("known", true);
  EXPECT_TRUE(tracker.notify("known", "reply"));
  // Registering a key again must not discard the reply that is already waiting there.
  tracker.setWaiter("known", true);
  EXPECT_FALSE(tracker.notify("unknown", "reply"));

  EXPECT_THAT(tracker.waitFor("known", 0), FieldsAre(Success, "reply"));
  EXPECT_THAT(tracker.waitFor("unknown", 1), FieldsAre(Timeout, ""));
  // A finished wait takes its key out, whether it was answered or timed out.
  EXPECT_EQ(tracker.size(), 0);
}

TEST(SemaphoreTracker, EndsWaitsOfOtherThreads) {
  auto tracker = std::make_unique<TSemaphoreTracker>();
  auto answered = startWait(*tracker, "answered");
  auto cancelled = startWait(*tracker, "cancelled");
  auto rest = startWait(*tracker, "rest");

  EXPECT_TRUE(tracker->notify("answered", "yours"));
  EXPECT_THAT(answered.get(), FieldsAre(Success, "yours"));
  EXPECT_TRUE(tracker->cancel("cancelled"));
  EXPECT_THAT(cancelled.get(), FieldsAre(Cancel, ""));
  tracker->notifyAll("link down");
  EXPECT_THAT(rest.get(), FieldsAre(Success, "link down"));

  auto orphaned = startWait(*tracker, "orphaned");
  // A thread still waiting gets Cancel when the tracker goes, instead of hanging.
  tracker.reset();
  EXPECT_THAT(orphaned.get(), FieldsAre(Cancel, ""));
}

}  // namespace
}  // namespace lvrx
