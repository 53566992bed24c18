#include "chat/client/replywaiters.h"

#include <gmock/gmock.h>

#include <atomic>
#include <future>

#include "common/json.h"
#include "support/wait.h"

namespace lvrx {
namespace {

using namespace std::chrono_literals;

class ReplyWaitersTest : public ::testing::Test {
 protected:
  // The future has the code of the handler's outcome; a second outcome fails the test.
  std::future<int> addHandler(const std::string& key, std::chrono::milliseconds timeout) {
    const auto outcome = std::make_shared<std::promise<int>>();
    waiters.addHandler(key, timeout, [outcome](const TError& result, const Json::Value&) {
      EXPECT_NO_THROW(outcome->set_value(result.code));
      return result;
    });
    return outcome->get_future();
  }

  TaskQueue queue{4, "replies"};
  ReplyWaiters waiters{queue};
};

TEST_F(ReplyWaitersTest, ABlockedCallerGetsAnEarlyReplyAndMissesALateOne) {
  std::string reply;
  waiters.track("early", true);
  EXPECT_TRUE(waiters.complete("early", "text"));
  EXPECT_EQ(waiters.wait("early", reply, 1h).code, kOk);
  EXPECT_EQ(reply, "text");
  EXPECT_FALSE(waiters.complete("early", "again"));

  waiters.track("late", true);
  EXPECT_EQ(waiters.wait("late", reply, 1ms).code, kErrTimeout);
  EXPECT_FALSE(waiters.complete("late", "too late"));
}

TEST_F(ReplyWaitersTest, AHandlerGetsTheFirstReplyOrItsTimeOut) {
  const std::pair<const char*, int> kReplies[] = {
      {R"({"code": 200})", kOk}, {R"({"code": 403})", 403}, {"not JSON", kErrJson}};
  for (const auto& [reply, code] : kReplies) {
    auto outcome = addHandler("key", 1h);
    EXPECT_TRUE(waiters.complete("key", reply));
    EXPECT_FALSE(waiters.complete("key", reply));
    EXPECT_EQ(outcome.get(), code);
  }
  EXPECT_EQ(addHandler("key", 0ms).get(), kErrTimeout);
  EXPECT_FALSE(waiters.complete("key", "{}"));
}

TEST_F(ReplyWaitersTest, OfAReplyAndATimeOutThatRaceExactlyOneCounts) {
  for (int round = 0; round < 300; ++round) {
    const std::string key = std::to_string(round);
    auto outcome = addHandler(key, 0ms);
    const bool taken = waiters.complete(key, R"({"code": 200})");
    EXPECT_EQ(outcome.get(), taken ? kOk : kErrTimeout);
  }
}

TEST_F(ReplyWaitersTest, ABlockedTimeOutHandlerHoldsUpNoOtherRequest) {
  std::atomic<bool> entered = false;
  std::promise<void> release;
  waiters.addHandler("slow", 0ms,
                     [&entered, released = release.get_future().share()](auto result, auto) {
                       entered = true;
                       released.wait();
                       return result;
                     });
  ASSERT_TRUE(test::waitUntil([&] { return entered.load(); }));

  auto outcome = addHandler("other", 1h);
  EXPECT_TRUE(waiters.complete("other", R"({"code": 200})"));
  EXPECT_EQ(outcome.get(), kOk);
  release.set_value();
}

}  // namespace
}  // namespace lvrx
