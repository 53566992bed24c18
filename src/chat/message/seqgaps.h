// Holes in a view's numbering. A checkpoint is a stored row that the server has numbered; every
// number that no visible message has gets a placeholder row, so that it is asked for only once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "chat/api/chatqueries.h"

namespace lvrx {

// Two neighbouring checkpoints, in the server's numbers, with others missing between them.
struct SeqIdRange {
  int64_t start = 0;
  int64_t end = 0;
};

// The gateway chooses the numbers, so it must not choose how many rows they cost.
inline constexpr size_t kMaxPlaceholders = 10000;

// Whether the server must be asked to complete the `stored` page, which was read for `query`. If
// so, `query` now asks for what is missing. `checkpoints` ascend and are in the stored scale.
bool planGapRequest(const std::vector<int64_t>& checkpoints, const MessageList& stored,
                    ServerPageQuery& query);

// Placeholders for the numbers that `query` asked for and that are neither known nor `received`,
// which is sorted. Those nearest to `query.seq` come first.
MessageList makePlaceholders(const ServerPageQuery& query, const MessageList& received);

// A placeholder for the number next to `query.seq` in its direction that is not known, whose
// message cannot be received; `query` then goes on past it. Null where that number is not known:
// at the newest end of a view, or in a list of mentions, which has no numbering of its own.
MessagePtr passNearestUnknown(ServerPageQuery& query);

}  // namespace lvrx
