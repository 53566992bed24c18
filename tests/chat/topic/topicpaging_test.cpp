/*
 * Checks the arithmetic of paging through topic replies: when a stored page needs the gateway, how
 * fetched and stored rows merge, and which reply numbers get placeholders. Gateway rows have
 * seqIds in steps of 1000, and values in between, such as 5001, belong to local rows.
 */
#include "chat/topic/topicpaging.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "chat/model/seqid.h"
#include "chat/model/tmessage.h"

namespace lvrx {
namespace {

using SeqIds = std::vector<int64_t>;
using testing::ElementsAre;

MessageList rows(const SeqIds& seqIds) {
  MessageList messages;
  for (const int64_t seqId : seqIds) {
    messages.push_back(std::make_shared<TMessage>());
    messages.back()->seqId = static_cast<uint64_t>(seqId);
  }
  return messages;
}

// Pages of three over a database that holds `stored`.
TopicPager pagerOver(SeqIds stored, bool before = true) {
  return {3, before, [stored](int64_t lowest, int64_t highest) {
            // Counts gateway rows only, with both ends of the range included.
            return static_cast<int>(std::ranges::count_if(stored, [&](int64_t seqId) {
              return isServerSeqId(seqId) && lowest <= seqId && seqId <= highest;
            }));
          }};
}

TEST(TopicPager, AsksTheGatewayOnlyWhenSomethingMayBeMissing) {
  const struct {
    const char* why;
    int64_t anchor;
    SeqIds page;
    bool asks;
  } kCases[] = {
      {"a full page without holes", 6000, {5000, 4000, 3000}, false},
      {"local rows in between", 6001, {6000, 5001, 5000}, false},
      {"a hole inside", 6000, {5000, 4000, 2000}, true},
      {"a hole next to the anchor", 6000, {3000, 2000, 1000}, true},
      {"short, down to the first row", 3000, {2000, 1000}, false},
      {"short, above the first row", 4000, {3000, 2000}, true},
      {"empty", 1000, {}, true},
      {"nothing numbered by the gateway", 4, {3, 2, 1}, false},
  };
  for (const auto& [why, anchor, page, asks] : kCases) {
    // The database holds just the page and its anchor, so a number absent from the page is truly
    // missing: 5000, 4000, 2000 lacks 3000.
    SeqIds stored = page;
    stored.push_back(anchor);
    EXPECT_EQ(pagerOver(stored).needsFetch(anchor, rows(page)), asks) << why;
  }
}

TEST(TopicPager, KeepsStoredRowsUpToAGapThatTheGatewayCanStillFill) {
  const TopicPager pager = pagerOver({9000, 8000, 7000, 6000, 2000});
  const auto merged = [&](bool isFull) {
    SeqIds seqIds;
    const FetchedPage fetched{rows({9000, 8000, 7000}), isFull};
    for (const auto& row : pager.merge(fetched, rows({9001, 9000, 6000, 2000}))) {
      seqIds.push_back(static_cast<int64_t>(row->seqId));
    }
    return seqIds;
  };
  // 6000 adjoins the fetched 7000 and stays. 2000 lies beyond the gap from 3000 to 5000, which a
  // full page suggests the gateway can still fill, so it is dropped until then. A page that is not
  // full leaves nothing to wait for.
  EXPECT_THAT(merged(true), ElementsAre(6000, 7000, 8000, 9000, 9001));
  EXPECT_THAT(merged(false), ElementsAre(2000, 6000, 7000, 8000, 9000, 9001));
}

TEST(ReplyPlaceholders, CoverTheAskedRangeAndAreBounded) {
  // The five numbers below 10 are 9 to 5; rows 9, 8 and 6 are there, which leaves 7 and 5.
  // Numbering ends at 1, so below 3 only 2 and 1 remain.
  EXPECT_THAT(missingReplyNumbers(10, 5, true, rows({9000, 8000, 6000})), ElementsAre(7, 5));
  EXPECT_THAT(missingReplyNumbers(3, 5, true, {}), ElementsAre(2, 1));
  EXPECT_THAT(missingReplyNumbers(0, 5, true, rows({9000})), ElementsAre());
  EXPECT_THAT(missingReplyNumbers(4, 5, false, rows({5000, 6000, 9000})), ElementsAre(7, 8));
  // Going forward, the highest row received sets the end; without rows no end is known and nothing
  // is missing.
  EXPECT_THAT(missingReplyNumbers(4, 5, false, {}), ElementsAre());

  // This row has number 10^15. Listing all numbers up to it would exhaust memory, so the list is
  // cut off, counting from the anchor.
  const SeqIds bounded = missingReplyNumbers(4, 5, false, rows({1'000'000'000'000'000'000}));
  ASSERT_EQ(bounded.size(), kMaxReplyPlaceholders);
  EXPECT_EQ(bounded.front(), 5);
}

}  // namespace
}  // namespace lvrx
