/*
 * Checks a timer that runs callbacks by due time on a thread of its own, with repeats and
 * cancelling by name. A semaphore brings the test's thread back once a marker task has run, after
 * which the results are read.
 */
#include "common/task/timer.h"

#include <gmock/gmock.h>

#include "common/task/semaphore.h"

namespace lvrx {
namespace {

// Lets everything that is due within `delayMs` run.
void runUntil(TTimer& timer, int64_t delayMs) {
  TSemaphore reached;
  timer.schedule([&] { reached.notify(""); }, delayMs, "");
  reached.wait(0);
}

TEST(Timer, RunsTasksByDueTimeUnlessCancelled) {
  std::string order;
  TTimer timer;
  const auto note = [&](char c) { return [&order, c] { order += c; }; };
  // Adding this delay to the current time would overflow, and the task would then seem due.
  timer.schedule(note('x'), INT64_MAX, "never");
  timer.schedule([] { throw std::runtime_error("survived"); }, 0, "");

  // From the timer's own thread, so that none of these runs before all are scheduled.
  timer.schedule(
      [&] {
        timer.schedule(note('a'), -5, "");
        timer.schedule(note('x'), 0, "cancelled");
        timer.schedule(note('x'), 10, "cancelled");
        timer.schedule(note('b'), 20, "kept");
        // Both tasks of that name go. The empty name cancels nothing, so the unnamed 'a' still
        // runs.
        timer.cancel("cancelled");
        timer.cancel("");
      },
      0, "");
  // Makes sure that the scheduling above has happened; the 20 ms of the next marker then end after
  // those of 'b'.
  runUntil(timer, 0);
  runUntil(timer, 20);
  EXPECT_EQ(order, "ab");
}

TEST(Timer, RepeatsUntilCancelledFromItsOwnCallback) {
  int runs = 0;
  TSemaphore third;
  TTimer timer;
  const auto tick = [&] {
    if (++runs != 3) return;
    timer.cancel("tick");
    third.notify("");
  };
  timer.schedule(tick, 0, 1, "tick");
  third.wait(0);
  runUntil(timer, 0);
  // Leaves time for five more periods, in which a tick that survived its cancelling would show.
  runUntil(timer, 5);
  EXPECT_EQ(runs, 3);
}

TEST(Timer, StopReleasesPresentAndLaterTasks) {
  const auto holder = std::make_shared<int>();
  TTimer timer;
  timer.schedule([holder] {}, INT64_MAX, "");
  // One reference is the test's, the other the pending task's.
  EXPECT_EQ(holder.use_count(), 2);
  timer.stop();
  timer.schedule([holder] { ADD_FAILURE(); }, 0, "");
  EXPECT_EQ(holder.use_count(), 1);
}

}  // namespace
}  // namespace lvrx
