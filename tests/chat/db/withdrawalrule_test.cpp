#include "chat/db/withdrawalrule.h"

#include <gtest/gtest.h>

#include "common/ids.h"

namespace lvrx {
namespace {

// What a withdrawal leaves of a message's text, by who withdrew it and whose the message is.
TEST(WithdrawalRule, ErasesTheTextExceptTheSendersOnAReadersBurn) {
  const std::string own = "ann@one.example";
  const struct {
    const char* why;
    AliveStatus state;
    WithdrawnBy by;
    const char* from;
    const char* content;
  } kCases[] = {
      {"a burn heard of keeps the sender's text", AliveStatus::Burned, WithdrawnBy::Notice,
       "ANN@one.example", "hello"},
      {"a burn heard of erases the reader's copy", AliveStatus::Burned, WithdrawnBy::Notice,
       "bob@two.example", "{}"},
      {"the user's own burn erases, in a chat with oneself too", AliveStatus::Burned,
       WithdrawnBy::User, "ann@one.example", "{}"},
      {"a revoke heard of erases the sender's text", AliveStatus::Revoked, WithdrawnBy::Notice,
       "ann@one.example", "{}"},
      {"a delete heard of erases", AliveStatus::Deleted, WithdrawnBy::Notice, "bob@two.example",
       "{}"},
  };
  for (const auto& [why, state, by, from, content] : kCases) {
    TMessage message;
    message.sessionId = makeSessionId(own, "bob@two.example");
    message.from = from;
    message.content = "hello";
    applyWithdrawal(message, state, by);
    EXPECT_EQ(message.content, content) << why;
    EXPECT_EQ(message.aliveStatus, state) << why;
  }
}

}  // namespace
}  // namespace lvrx
