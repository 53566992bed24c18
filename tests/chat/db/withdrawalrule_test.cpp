/*
 * Checks what a withdrawal (revoke, burn or delete) leaves of a stored message: its state, its
 * content and ext, and whether anything changed. row() builds a message as it would be stored in a
 * given state, applyWithdrawal changes it in place, and bodyOf() joins both texts for one
 * comparison. Deleted outweighs Revoked, which outweighs Burned, so the end does not depend on the
 * order of arrival. The trash stands apart: it keeps its state while its texts are erased.
 */
#include "chat/db/withdrawalrule.h"

#include <gtest/gtest.h>

#include <string>

#include "common/ids.h"

namespace lvrx {
namespace {

constexpr AliveStatus kLive = AliveStatus::Live;
constexpr AliveStatus kRevoked = AliveStatus::Revoked;
constexpr AliveStatus kBurned = AliveStatus::Burned;
constexpr AliveStatus kTrashed = AliveStatus::Trashed;
constexpr AliveStatus kDeleted = AliveStatus::Deleted;
// The states that can arrive as a withdrawal. Trashed is missing because it is tested here just as
// a stored state.
constexpr AliveStatus kWithdrawals[] = {kRevoked, kBurned, kDeleted};

const std::string kOwn = "ann@one.example";
const std::string kText = R"({"text":"hello"})";
const std::string kExt = R"({"body":"the secret part"})";

// A mail to be read once, from `from`, as a row in `state` holds it.
TMessage row(AliveStatus state, const std::string& from, MsgType type = MsgType::BurnAfterReading) {
  TMessage message;
  // The account is named nowhere else in the record, and applyWithdrawal is not given it, so
  // whether a message is the user's own has to be told from this id and `from`.
  message.sessionId = makeSessionId(kOwn, "bob@two.example");
  message.from = from;
  message.msgType = type;
  message.bodyType = BodyType::Mail;
  message.aliveStatus = state;
  message.content = state == kLive || state == kTrashed ? kText : kErasedContent;
  message.ext = state == kLive || state == kTrashed ? kExt : kErasedContent;
  return message;
}

// Content comes first, then ext; the expected bodies are joined in the same order.
std::string bodyOf(const TMessage& message) { return message.content + message.ext; }

// Every stored state against every withdrawal, by whom, and of whose message.
TEST(WithdrawalRule, GivesEveryStoredStateWhatEachWithdrawalLeaves) {
  // What bodyOf() gives when both texts are gone. The mail type set by row() matters, since ext is
  // erased for a mail but not for a plain text.
  const std::string erased = std::string(kErasedContent) + kErasedContent;
  const std::string kept = kText + kExt;
  // `stored`, `incoming`, `by` and `ownMessage` are the input, the last three fields the result.
  // In one row alone the body outlives a withdrawal: a notice that the user's own message was
  // burned marks it Burned but keeps its texts, whereas the user burning it erases them.
  const struct {
    AliveStatus stored;
    AliveStatus incoming;
    WithdrawnBy by;
    bool ownMessage;
    AliveStatus state;
    std::string body;
    // The return value covers the texts as well as the state: a revoke that meets a trashed row
    // leaves it Trashed but erases it, and that counts as a change.
    bool changed;
  } kCases[] = {
      // What was live, or comes after its withdrawal, which is the same.
      {kLive, kRevoked, WithdrawnBy::User, true, kRevoked, erased, true},
      {kLive, kRevoked, WithdrawnBy::Notice, true, kRevoked, erased, true},
      {kLive, kRevoked, WithdrawnBy::Notice, false, kRevoked, erased, true},
      {kLive, kBurned, WithdrawnBy::User, false, kBurned, erased, true},
      {kLive, kBurned, WithdrawnBy::User, true, kBurned, erased, true},
      {kLive, kBurned, WithdrawnBy::Notice, false, kBurned, erased, true},
      {kLive, kBurned, WithdrawnBy::Notice, true, kBurned, kept, true},
      {kLive, kDeleted, WithdrawnBy::User, true, kDeleted, erased, true},
      {kLive, kDeleted, WithdrawnBy::Notice, false, kDeleted, erased, true},
      // A repeat changes nothing, and the weightier of two holds.
      {kRevoked, kRevoked, WithdrawnBy::Notice, false, kRevoked, erased, false},
      {kRevoked, kBurned, WithdrawnBy::Notice, true, kRevoked, erased, false},
      {kRevoked, kDeleted, WithdrawnBy::Notice, false, kDeleted, erased, true},
      {kBurned, kRevoked, WithdrawnBy::Notice, false, kRevoked, erased, true},
      {kBurned, kBurned, WithdrawnBy::Notice, false, kBurned, erased, false},
      {kBurned, kDeleted, WithdrawnBy::User, false, kDeleted, erased, true},
      {kDeleted, kRevoked, WithdrawnBy::Notice, false, kDeleted, erased, false},
      {kDeleted, kBurned, WithdrawnBy::Notice, true, kDeleted, erased, false},
      {kDeleted, kDeleted, WithdrawnBy::Notice, false, kDeleted, erased, false},
      // The trash keeps what it holds until a restore; a delete takes it out.
      {kTrashed, kRevoked, WithdrawnBy::Notice, false, kTrashed, erased, true},
      {kTrashed, kBurned, WithdrawnBy::Notice, false, kTrashed, erased, true},
      {kTrashed, kDeleted, WithdrawnBy::User, false, kDeleted, erased, true},
  };
  for (const auto& [stored, incoming, by, ownMessage, state, body, changed] : kCases) {
    // The own address is spelt "ANN" here and "ann" in the session id, so ownership must be told
    // without regard to case.
    TMessage message = row(stored, ownMessage ? "ANN@one.example" : "bob@two.example");
    // Built once, because the three checks below share it.
    const auto why = ::testing::Message()
                     << toNumber(stored) << " meets " << toNumber(incoming)
                     << (by == WithdrawnBy::User ? " by the user" : " by notice")
                     << (ownMessage ? ", own message" : "");
    // This call must come first, as the next two checks read the message that it changed.
    EXPECT_EQ(applyWithdrawal(message, incoming, by), changed) << why;
    EXPECT_EQ(message.aliveStatus, state) << why;
    EXPECT_EQ(bodyOf(message), body) << why;
  }
}

TEST(WithdrawalRule, ErasingAMailAlsoErasesItsExt) {
  // The text's expected ext equals the one set below, so it must come through untouched; the
  // mail's must be erased.
  for (const auto& [type, ext] :
       {std::pair{BodyType::Text, "{\"colour\":\"5\"}"}, {BodyType::Mail, kErasedContent}}) {
    TMessage message = row(kLive, "bob@two.example");
    message.bodyType = type;
    message.ext = R"({"colour":"5"})";
    applyWithdrawal(message, kDeleted);
    EXPECT_EQ(message.content, kErasedContent);
    EXPECT_EQ(message.ext, ext);
  }
}

TEST(WithdrawalRule, OnlyAMessageToBeReadOnceBurns) {
  // For a normal message a burn is refused from either side: the result is false, and both state
  // and texts stay.
  for (const WithdrawnBy by : {WithdrawnBy::User, WithdrawnBy::Notice}) {
    TMessage message = row(kLive, "bob@two.example", MsgType::Normal);
    EXPECT_FALSE(applyWithdrawal(message, kBurned, by));
    EXPECT_EQ(message.aliveStatus, kLive);
    EXPECT_EQ(bodyOf(message), kText + kExt);
  }
}

// Two withdrawals of one message end the same in either order, as does one that comes twice.
TEST(WithdrawalRule, EndsTheSameWhicheverComesFirst) {
  for (const bool ownMessage : {false, true}) {
    const std::string from = ownMessage ? kOwn : "bob@two.example";
    // Equal pairs are included, which covers a withdrawal that comes twice. With nine pairs and
    // two senders, 18 combinations run.
    for (const AliveStatus first : kWithdrawals) {
      for (const AliveStatus second : kWithdrawals) {
        TMessage one = row(kLive, from);
        TMessage other = row(kLive, from);
        applyWithdrawal(one, first);
        applyWithdrawal(one, second);
        applyWithdrawal(other, second);
        applyWithdrawal(other, first);
        // State and body are compared as one pair, so orders that agree on the state but not on
        // the erased texts fail too.
        EXPECT_EQ(std::pair(one.aliveStatus, bodyOf(one)),
                  std::pair(other.aliveStatus, bodyOf(other)))
            << toNumber(first) << " and " << toNumber(second) << (ownMessage ? ", own" : "");
        // Equal ends could both be wrong, so the state is also checked against weightier(): a burn
        // and a revoke end as Revoked in either order.
        EXPECT_EQ(one.aliveStatus, weightier(first, second));
      }
    }
  }
}

// A reply that is no longer live has left its thread already, so a second withdrawal must not take
// it out again. A message without a parent is in no thread to begin with.
TEST(WithdrawalRule, ALiveReplyLeavesItsThreadOnce) {
  TMessage reply = row(kLive, "bob@two.example");
  EXPECT_FALSE(leavesThread(reply)) << "no parent";
  reply.parentMsgId = "parent";
  EXPECT_TRUE(leavesThread(reply));
  for (const AliveStatus state : {kRevoked, kBurned, kTrashed, kDeleted}) {
    reply.aliveStatus = state;
    EXPECT_FALSE(leavesThread(reply)) << toNumber(state);
  }
}

}  // namespace
}  // namespace lvrx
