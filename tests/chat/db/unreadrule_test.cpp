/*
 * Runs a table of counts through unread::reconcile and compares the unread number it gives. Each
 * row sets the fields that matter to it and leaves the rest at their defaults.
 */
#include "chat/db/unreadrule.h"

#include <gtest/gtest.h>

namespace lvrx {
namespace {

// Whatever the order in which the server counted and the arrivals crossed its answer, each unread
// message is counted once.
TEST(UnreadRule, ReconcilesTheServersCountWithTheRowsHere) {
  // One sum fits all rows: the smaller of server and held, plus arrived, plus what is left of the
  // server's surplus over held once arrived, withdrawn and storedRead are taken off, never below
  // zero. With 5 on the server, 1 held and 2 stored read, that is 1 + (4 - 2) = 3. For a
  // blacklisted peer the surplus is dropped.
  const struct {
    const char* why;
    unread::ServerCount count;
    int64_t expected;
  } kCases[] = {
      {"the server counts what is here", {.server = 2, .held = 2}, 2},
      {"an arrival the server had counted", {.server = 3, .held = 2, .arrived = 1}, 3},
      {"an arrival the server had not counted yet", {.server = 2, .held = 2, .arrived = 1}, 3},
      {"another device read some", {.server = 1, .held = 3}, 1},
      {"another device read all, and one came since", {.held = 3, .arrived = 1}, 1},
      {"messages that are not here yet", {.server = 30}, 30},
      {"a delete here the server does not know", {.server = 2, .held = 1, .withdrawn = 1}, 1},
      {"arrivals are taken before withdrawals",
       {.server = 3, .held = 1, .arrived = 1, .withdrawn = 1},
       2},
      {"rows stored read here stand for their messages",
       {.server = 3, .held = 1, .storedRead = 2},
       1},
      {"rows stored read, and messages not here yet", {.server = 5, .held = 1, .storedRead = 2}, 3},
      {"rows stored read that the server no longer counts",
       {.server = 2, .held = 1, .storedRead = 3},
       1},
      {"arrivals and withdrawals are taken before rows stored read",
       {.server = 3, .held = 1, .arrived = 1, .withdrawn = 1, .storedRead = 1},
       2},
      {"blacklisted here: what came since is stored read",
       {.server = 3, .held = 1, .blacklisted = true},
       1},
      {"blacklisted here, and another device read some",
       {.server = 1, .held = 2, .arrived = 1, .blacklisted = true},
       2},
  };
  for (const auto& [why, count, expected] : kCases) {
    // `why` names the failing row, as all rows share this line.
    EXPECT_EQ(unread::reconcile(count), expected) << why;
  }
}

}  // namespace
}  // namespace lvrx
