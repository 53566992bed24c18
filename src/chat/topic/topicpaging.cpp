/*
 * Tells from the numbers of the stored rows whether a page is complete, and joins it with what the
 * gateway sent. needsFetch() looks at the stored page first; after a fetch, merge() combines both
 * pages for the same direction. Both find gaps by counting: each number between two ids needs one
 * stored row. missingReplyNumbers() works on the replies alone, without the counter.
 */
#include "chat/topic/topicpaging.h"

#include <algorithm>
#include <set>

#include "chat/model/seqid.h"
#include "chat/model/tmessage.h"

namespace lvrx {
namespace {

int64_t seqIdOf(const MessagePtr& message) { return static_cast<int64_t>(message->seqId); }

struct SeqIdSpan {
  int64_t lowest;
  int64_t highest;
};

// `messages` must not be empty.
SeqIdSpan spanOf(const MessageList& messages) {
  const auto [lowest, highest] = std::ranges::minmax_element(messages, {}, seqIdOf);
  return {seqIdOf(*lowest), seqIdOf(*highest)};
}

// Rows that exist only on this device may share a sequence id.
bool isSameRow(const MessagePtr& a, const MessagePtr& b) {
  return a->msgId == b->msgId || (a->seqId == b->seqId && isServerSeqId(seqIdOf(a)));
}

}  // namespace

TopicPager::TopicPager(int pageSize, bool before, CheckpointCounter countCheckpoints)
    : pageSize_(pageSize), before_(before), countCheckpoints_(std::move(countCheckpoints)) {}

// A page shorter than pageSize_ asks for a fetch unless its lowest id reaches down to kSeqIdStep.
// The counted span is widened to include the anchor, so a hole between the anchor and the nearest
// stored row shows up too.
bool TopicPager::needsFetch(int64_t anchor, const MessageList& stored) const {
  const bool followsGatewayRow = anchor >= kSeqIdStep;
  if (stored.empty()) return followsGatewayRow;

  const auto [lowest, highest] = spanOf(stored);
  const bool endsBeforeFirstRow = std::ssize(stored) < pageSize_ && lowest > kSeqIdStep;
  return endsBeforeFirstRow ||
         (followsGatewayRow && hasGap(std::min(lowest, anchor), std::max(highest, anchor)));
}

MessageList TopicPager::merge(const FetchedPage& fetched, const MessageList& stored) const {
  MessageList page = fetched.messages;
  for (const MessagePtr& row : stored) {
    // Where both pages hold a row, the fetched copy stays and the stored one is dropped.
    const bool isFetched = std::ranges::any_of(
        fetched.messages, [&](const MessagePtr& other) { return isSameRow(row, other); });
    if (!isFetched && !liesBehindGap(seqIdOf(row), fetched)) page.push_back(row);
  }
  sortTopicPage(page);
  return page;
}

bool TopicPager::hasGap(int64_t lowest, int64_t highest) const {
  const int64_t first = toServerSeqId(lowest);
  const int64_t last = toServerSeqId(highest);
  // Both ends count: numbers 5 to 9 need 9 - 5 + 1 = 5 rows, so a count of 4 means a gap.
  return countCheckpoints_(toLocalSeqId(first), toLocalSeqId(last)) != last - first + 1;
}

bool TopicPager::liesBehindGap(int64_t seqId, const FetchedPage& fetched) const {
  // A page that is not full leaves nothing to fetch beyond it, so no stored row is held back.
  if (!fetched.isFull || fetched.messages.empty()) return false;
  const auto [lowest, highest] = spanOf(fetched.messages);
  return before_ ? seqId < lowest && hasGap(seqId, lowest)
                 : seqId > highest && hasGap(highest, seqId);
}

void sortTopicPage(MessageList& messages) {
  std::ranges::stable_sort(messages, {}, [](const MessagePtr& message) {
    return std::pair(seqIdOf(message), message->timestamp);
  });
}

// Going back, the numbers run down from `from` and stop at 1: from 5 with a page size of 20 they
// are 4, 3, 2, 1. Going forward, only numbers before the last reply count: from 10 with last reply
// 14 they are 11, 12, 13. Without replies that count is -1 and the result is empty.
std::vector<int64_t> missingReplyNumbers(int64_t from, int pageSize, bool before,
                                         const MessageList& replies) {
  std::set<int64_t> present;
  for (const MessagePtr& reply : replies) present.insert(toServerSeqId(seqIdOf(reply)));

  const int64_t last = replies.empty() ? from : toServerSeqId(seqIdOf(replies.back()));
  const int64_t count = before ? std::min<int64_t>(pageSize, from - 1) : last - from - 1;
  std::vector<int64_t> missing;
  for (int64_t step = 1; step <= count && missing.size() < kMaxReplyPlaceholders; ++step) {
    const int64_t number = before ? from - step : from + step;
    if (!present.contains(number)) missing.push_back(number);
  }
  return missing;
}

}  // namespace lvrx
