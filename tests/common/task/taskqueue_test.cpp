/*
 * Checks a queue that runs tasks on its own worker threads: how many run at once, in what order,
 * what a thrown exception does, when idle workers leave and how destruction proceeds. The cases
 * make tasks wait for events that only a correct queue brings about, and watch from the test's
 * thread through latches, atomics and waitUntil.
 */
#include "common/task/taskqueue.h"

#include <gmock/gmock.h>

#include <atomic>
#include <latch>

#include "common/files.h"
#include "platform/system.h"
#include "support/wait.h"

namespace lvrx {
namespace {

using test::waitUntil;

TEST(TaskQueue, ABurstOfTasksThatWaitForEachOtherFinishes) {
  constexpr int kTasks = 8;
  for (int round = 0; round < 20; ++round) {
    // The extra place is for the test's thread. The latch opens only when all 8 tasks run at the
    // same time, so a worker too few would block for good. It is declared before the queue and so
    // outlives it.
    std::latch allRunning(kTasks + 1);
    TaskQueue queue(kTasks, "burst");
    for (int i = 0; i < kTasks; ++i) queue.addTask([&] { allRunning.arrive_and_wait(); });
    allRunning.arrive_and_wait();
  }
}

TEST(TaskQueue, OneWorkerKeepsTheOrderAndSurvivesExceptions) {
  // Needs no lock: a count of -3 yields a single worker, and the test reads the list after done is
  // set.
  std::vector<int> order;
  std::atomic<bool> done = false;
  TaskQueue queue(-3, "serial");
  for (int i = 0; i < 100; ++i) {
    queue.addTask([&, i] {
      order.push_back(i);
      if (i % 2 == 0) throw std::runtime_error("even");
      throw i;
    });
  }
  queue.addTask([&] { done = true; });
  ASSERT_TRUE(waitUntil([&] { return done.load(); }));
  EXPECT_EQ(order.size(), 100);
  EXPECT_TRUE(std::ranges::is_sorted(order));
}

TEST(TaskQueue, AnIdleWorkerLeavesWithoutStrandingATask) {
  std::atomic<uint32_t> worker = 0;
  // With no idle time the worker may be leaving just as the next task arrives; 200 rounds try to
  // hit that moment.
  TaskQueue queue(1, "idle", std::chrono::milliseconds(0));
  for (int i = 0; i < 200; ++i) {
    worker = 0;
    queue.addTask([&] { worker = platform::currentThreadId(); });
    ASSERT_TRUE(waitUntil([&] { return worker != 0; }));
  }
  // Linux lists a process's threads here, so the missing entry shows that the last worker has
  // ended.
  EXPECT_TRUE(waitUntil([&] { return !fileExists("/proc/self/task/" + std::to_string(worker)); }));
}

TEST(TaskQueue, DestructionWaitsForTheRunningTaskAndDropsTheRest) {
  std::atomic<bool> started = false;
  bool finished = false;
  auto token = std::make_shared<int>();
  const std::weak_ptr<int> queuedTask = token;
  {
    TaskQueue queue(1, "doomed");
    queue.addTask([&] {
      started = true;
      // The running task ends well only if the queued one is released meanwhile, so the destructor
      // must drop the rest before it waits.
      finished = waitUntil([&] { return queuedTask.expired(); });
    });
    queue.addTask([token = std::move(token)] { ADD_FAILURE() << "ran after the destructor"; });
    // Otherwise the destructor could drop the first task as well.
    ASSERT_TRUE(waitUntil([&] { return started.load(); }));
  }
  EXPECT_TRUE(finished);
}

TEST(TaskQueue, ATaskMayHoldTheLastReferenceToItsQueue) {
  std::atomic<bool> released = false;
  std::atomic<bool> destroyed = false;
  std::shared_ptr<TaskQueue> queue(new TaskQueue(2, "self"), [&](TaskQueue* doomed) {
    delete doomed;
    destroyed = true;
  });
  queue->addTask([queue, &released] { EXPECT_TRUE(waitUntil([&] { return released.load(); })); });
  // The task now holds the last reference, so the queue is destroyed on its own worker, which
  // cannot wait for itself.
  queue.reset();
  released = true;
  EXPECT_TRUE(waitUntil([&] { return destroyed.load(); }));
}

}  // namespace
}  // namespace lvrx
