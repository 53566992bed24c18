// What the paging of an account's topics and of a topic's replies have in common. A page is read
// from the database, and the gateway is asked only when numbers are missing from it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "chat/model/fwd.h"

namespace lvrx {

// The number of stored rows, in any state, that the gateway numbered, between two local sequence
// ids and including both.
using CheckpointCounter = std::function<int(int64_t lowest, int64_t highest)>;

// What the gateway gave for one page.
struct FetchedPage {
  MessageList messages;  // Those to be shown.
  bool isFull = false;   // The gateway may have more beyond them.
};

class TopicPager {
 public:
  TopicPager(int pageSize, bool before, CheckpointCounter countCheckpoints);

  // Whether the stored page next to the local sequence id `anchor` may lack something.
  bool needsFetch(int64_t anchor, const MessageList& stored) const;

  // Both pages as one, sorted, with each row once. Stored rows that lie behind a gap at the far end
  // of the fetched page are left for a later page: the caller would otherwise go on from them.
  MessageList merge(const FetchedPage& fetched, const MessageList& stored) const;

 private:
  bool hasGap(int64_t lowest, int64_t highest) const;
  bool liesBehindGap(int64_t seqId, const FetchedPage& fetched) const;

  int pageSize_;
  bool before_;
  CheckpointCounter countCheckpoints_;
};

// By sequence id, then by time.
void sortTopicPage(MessageList& messages);

inline constexpr size_t kMaxReplyPlaceholders = 1000;

// The gateway numbers that a page of replies, asked next to the number `from`, should have held but
// did not; those nearest to `from` when there are too many. `replies` is in the gateway's order.
std::vector<int64_t> missingReplyNumbers(int64_t from, int pageSize, bool before,
                                         const MessageList& replies);

}  // namespace lvrx
