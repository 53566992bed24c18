/*
 * Checks how gaps in the numbering of a stored page turn into a server request, and how numbers
 * that the server did not return are filled with placeholders. The tables use server numbers, and
 * the helpers convert them to local ones on the way in and back on the way out. No client or
 * database is involved.
 */
#include "chat/message/seqgaps.h"

#include <gmock/gmock.h>

#include "chat/model/seqid.h"
#include "chat/model/tmessage.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Numbers = std::vector<int64_t>;

constexpr bool kOlder = true;
constexpr bool kNewer = false;

MessageList numbered(const Numbers& numbers) {
  MessageList messages;
  for (const int64_t number : numbers) {
    messages.push_back(std::make_shared<TMessage>());
    messages.back()->seqId = toLocalSeqId(number);
  }
  return messages;
}

// Keeps the order in which the placeholders were made, which the tests compare too.
Numbers placeholdersFor(const ServerPageQuery& query, const Numbers& received) {
  Numbers numbers;
  for (const MessagePtr& placeholder : makePlaceholders(query, numbered(received))) {
    numbers.push_back(toServerSeqId(placeholder->seqId));
  }
  return numbers;
}

TEST(SeqGaps, AskForWhatAPageLacks) {
  // Differs from each stored number, so an unchanged query.seq is easy to tell from a planned one.
  constexpr int64_t kAnchor = 20;
  constexpr int64_t kHuge = 5'000'000'000;
  const struct {
    const char* why;
    Numbers stored;
    bool older;
    std::optional<int64_t> seq;  // None for no request.
    std::string rangeText;
  } kCases[] = {
      {"holes, upwards", {3, 4, 8, 9, 15}, kNewer, 4, "4_8,9_15,15_-1"},
      {"holes, downwards", {3, 4, 8, 9, 15}, kOlder, 15, "8_4,15_9,9_-1"},
      {"a hole beyond 32 bits", {1, kHuge}, kOlder, kHuge, "5000000000_1,1_-1"},
      {"a full page", {5, 6, 7}, kOlder, std::nullopt, ""},
      {"a short page from the start", {1, 2}, kOlder, std::nullopt, ""},
      {"a short page, downwards", {5, 6}, kOlder, 6, ""},
      {"a short page, upwards", {5, 6}, kNewer, 5, ""},
      {"nothing stored", {}, kOlder, kAnchor, ""},
  };
  for (const auto& [why, stored, older, seq, rangeText] : kCases) {
    Numbers checkpoints;
    for (const int64_t number : stored) checkpoints.push_back(toLocalSeqId(number));
    ServerPageQuery query{.seq = kAnchor, .older = older, .pageSize = 3};
    // Holes are listed as pairs: upwards, 4_8 and 9_15 are the holes and 15_-1 is the open end,
    // and the request starts at 4, the edge of the first hole. A short page without holes starts
    // from its first message in reading direction, 6 downwards or 5 upwards. A page that is full,
    // or that reaches number 1 going down, needs no request.
    ASSERT_EQ(planGapRequest(checkpoints, numbered(stored), query), seq.has_value()) << why;
    EXPECT_EQ(query.seq, seq.value_or(kAnchor)) << why;
    EXPECT_EQ(query.rangeText, rangeText) << why;
  }
}

TEST(SeqGaps, PlaceholdersCoverWhatTheServerLeftOut) {
  // Five numbers below 10 are 9 to 5, and without the received 8 and 6 that leaves 9, 7 and 5.
  EXPECT_THAT(placeholdersFor({.seq = 10, .pageSize = 5}, {6, 8}), ElementsAre(9, 7, 5));
  // Downwards the range ends at 1, and the known 2 needs no placeholder.
  EXPECT_THAT(placeholdersFor({.seq = 3, .pageSize = 5, .knownSeqs = {2}}, {}), ElementsAre(1));
  // Upwards nothing is made beyond the highest received number, 6, although the page size would
  // allow it.
  EXPECT_THAT(placeholdersFor({.seq = 3, .older = kNewer, .pageSize = 5}, {6}), ElementsAre(4, 5));
  EXPECT_THAT(placeholdersFor({.seq = 0, .pageSize = 5}, {6, 8}), IsEmpty());
  EXPECT_THAT(placeholdersFor({.mentions = true, .seq = 10, .pageSize = 5}, {}), IsEmpty());
}

TEST(SeqGaps, AnAbsurdNumberCostsBoundedMemory) {
  tlog::getLogger()->setLevelSwitch(tlog::LogLevel::Info, true, true, /*console=*/false);
  const Numbers numbers =
      placeholdersFor({.seq = 1, .older = kNewer, .pageSize = 5}, {1'000'000'000'000'000});
  // The gap runs from 2 almost to the received number, so only the cap limits the list. Filling
  // starts next to the anchor.
  ASSERT_EQ(numbers.size(), kMaxPlaceholders);
  EXPECT_EQ(numbers.front(), 2);
}

}  // namespace
}  // namespace lvrx
