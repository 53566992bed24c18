#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "adapterbiz/eventsink.h"

namespace lvrx::test {
namespace {

// A receipt runs only at the poll after the one that took its event, and not at all when the bridge
// could not hand that event over.
TEST(EventSink, RunsAReceiptOnceTheNextPollShowsTheEventWasHad) {
  EventSink sink;
  std::vector<std::string> had;
  for (const char* name : {"first", "second", "lost", "last"}) {
    sink.TakeEvent(name,
                   [&had, name] {
                     had.emplace_back(name);
                     return true;
                   },
                   {});
  }
  EXPECT_EQ(sink.takeOldest(), "first");
  EXPECT_TRUE(had.empty());
  EXPECT_EQ(sink.takeOldest(), "second");
  EXPECT_EQ(had, std::vector<std::string>{"first"});
  EXPECT_EQ(sink.takeOldest(), "lost");
  sink.lastNotHanded();
  EXPECT_EQ(sink.takeOldest(), "last");
  EXPECT_EQ(had, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(sink.takeOldest(), std::nullopt);
  EXPECT_EQ(had, (std::vector<std::string>{"first", "second", "last"}));
}

// A receipt whose write failed, as on a full disk, is run again at each poll until it holds.
TEST(EventSink, RunsAFailedReceiptAgainUntilItHolds) {
  EventSink sink;
  int tries = 0;
  bool holds = false;
  sink.TakeEvent("a",
                 [&] {
                   ++tries;
                   return holds;
                 },
                 {});
  sink.TakeEvent("b", {}, {});
  EXPECT_EQ(sink.takeOldest(), "a");
  EXPECT_EQ(sink.takeOldest(), "b");
  EXPECT_EQ(tries, 1);
  EXPECT_EQ(sink.takeOldest(), std::nullopt);
  EXPECT_EQ(tries, 2);
  holds = true;
  EXPECT_EQ(sink.takeOldest(), std::nullopt);
  EXPECT_EQ(sink.takeOldest(), std::nullopt);
  EXPECT_EQ(tries, 3);
}

// An event that never reached JavaScript runs its loss, once, in place of its receipt; one that did
// never runs it.
TEST(EventSink, RunsTheLossOfAnEventThatWasNotHandedOver) {
  EventSink sink;
  std::vector<std::string> ran;
  for (const char* name : {"lost", "had"}) {
    sink.TakeEvent(
        name,
        [&ran, name] {
          ran.push_back(std::string(name) + " receipt");
          return true;
        },
        [&ran, name] { ran.push_back(std::string(name) + " loss"); });
  }
  EXPECT_EQ(sink.takeOldest(), "lost");
  sink.lastNotHanded();
  sink.lastNotHanded();
  EXPECT_EQ(sink.takeOldest(), "had");
  EXPECT_EQ(sink.takeOldest(), std::nullopt);
  sink.lastNotHanded();
  EXPECT_EQ(ran, (std::vector<std::string>{"lost loss", "had receipt"}));
}

}  // namespace
}  // namespace lvrx::test
