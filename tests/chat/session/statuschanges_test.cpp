/*
 * Checks how status flags changed locally are laid over a server list that was asked for earlier.
 * Changes noted after the list's mark win until they are forgotten.
 */
#include "chat/session/statuschanges.h"

#include <gtest/gtest.h>

#include "chat/model/statusbits.h"

namespace lvrx {
namespace {

const std::string kSession = "me@one.example:bob@one.example";

// What a list asked for at `since` writes for the session when the server listed `status`.
int32_t listed(const StatusChanges& changes, StatusChanges::Mark since, int32_t status) {
  // Stays -1 if the callback is not run, which no expected status equals.
  int32_t written = -1;
  changes.writeListed(kSession, since, status, [&](int32_t kept) { written = kept; });
  return written;
}

TEST(StatusChanges, AListKeepsTheChangesAfterItWasAskedForUnlessTheyAreForgotten) {
  StatusChanges changes;
  changes.note(kSession, kStatusTop, kStatusTop);
  const StatusChanges::Mark asked = changes.mark();
  EXPECT_EQ(listed(changes, asked, 0), 0) << "a change before the list is the list's to show";

  // The second argument names the flags changed and the third their new values: mute goes on and
  // VIP off, so a listed VIP comes out as mute alone.
  const StatusChanges::Mark muted =
      changes.note(kSession, kStatusNoDisturb | kStatusVip, kStatusNoDisturb);
  EXPECT_EQ(listed(changes, asked, kStatusVip), kStatusNoDisturb);

  const StatusChanges::Mark unmuted = changes.note(kSession, kStatusNoDisturb, 0);
  changes.forget(kSession, unmuted);
  EXPECT_EQ(listed(changes, asked, kStatusVip), kStatusNoDisturb) << "the change before stands";
  changes.forget(kSession, muted);
  EXPECT_EQ(listed(changes, asked, kStatusVip), kStatusVip);
  EXPECT_EQ(listed(changes, asked, kStatusTop), kStatusTop);
}

}  // namespace
}  // namespace lvrx
