/*
 * Finds which of the server's numbers a stored page lacks and fills those that stay missing with
 * placeholder rows. `planGapRequest` compares checkpoints and writes the start number, the range
 * text and the known numbers into the query; `makePlaceholders` and `passNearestUnknown` later
 * rely on those same fields. Numbers are compared in the server's scale and go back to the stored
 * scale only when a placeholder is made.
 */
#include "chat/message/seqgaps.h"

#include <algorithm>

#include "chat/message/messagestore.h"
#include "chat/model/seqid.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

constexpr int64_t kFirstSeq = 1;
constexpr int64_t kOpenEnd = -1;

int64_t serverSeqOf(const TMessage& message) { return toServerSeqId(seqIdOf(message)); }

// The set is ascending and free of duplicates, so comparing neighbours is enough: 4, 8, 9, 15
// gives {4, 8} and {9, 15}. Fewer than two numbers give no gap.
std::vector<SeqIdRange> findGaps(const std::set<int64_t>& known) {
  std::vector<SeqIdRange> gaps;
  for (auto lower = known.begin(); lower != known.end(); ++lower) {
    const auto upper = std::next(lower);
    if (upper != known.end() && *upper - *lower > 1) gaps.push_back({*lower, *upper});
  }
  return gaps;
}

// "4_8,9_15,15_-1" towards newer messages, "8_4,15_9,9_-1" towards older ones.
std::string formatGaps(const std::vector<SeqIdRange>& gaps, bool older) {
  if (gaps.empty()) return {};
  const auto pair = [](int64_t a, int64_t b) {
    return std::to_string(a) + "_" + std::to_string(b);
  };
  std::string text;
  for (const auto& [start, end] : gaps) {
    LOG_INFO << "syncFromServer range.start:" << start << " end:" << end;
    text += (older ? pair(end, start) : pair(start, end)) + ",";
  }
  text += pair(older ? gaps.back().start : gaps.back().end, kOpenEnd);
  LOG_INFO << "syncFromServer ranges:" << text;
  return text;
}

MessagePtr makePlaceholder(const ServerPageQuery& query, int64_t seq, const std::string& mentions) {
  auto placeholder = std::make_shared<TMessage>();
  placeholder->seqId = toLocalSeqId(seq);
  placeholder->aliveStatus = AliveStatus::Placeholder;
  placeholder->sessionId = query.sessionId;
  placeholder->chatType = query.chatType;
  placeholder->parentMsgId = query.parentMsgId;
  // A non-empty value makes `hasMentions` true, which puts the row into the mention view.
  placeholder->atQuarids = mentions;
  LOG_INFO << "save PSEUDO msg, seqId:" << placeholder->seqId << " msgId:" << placeholder->msgId;
  return placeholder;
}

}  // namespace

bool planGapRequest(const std::vector<int64_t>& checkpoints, const MessageList& stored,
                    ServerPageQuery& query) {
  std::set<int64_t> known;
  for (const int64_t checkpoint : checkpoints) known.insert(toServerSeqId(checkpoint));
  const std::vector<SeqIdRange> gaps = findGaps(known);

  std::vector<int64_t> numbered;
  for (const MessagePtr& message : stored) {
    if (isServerSeqId(seqIdOf(*message))) numbered.push_back(serverSeqOf(*message));
  }
  const bool isShort = std::ssize(numbered) < query.pageSize;
  // Unbroken checkpoints need no request unless the page is short and may go on below them: with 3
  // rows of 20, checkpoints 5, 6, 7 are asked about, but 1, 2, 3 are not. Without any checkpoint
  // the server is asked.
  if (gaps.empty() && !known.empty() && !(isShort && *known.begin() > kFirstSeq)) return false;

  if (!gaps.empty()) {
    // Starts at the far edge of the holes: for 4, 8, 9, 15 that is 15 towards older messages and 4
    // towards newer ones.
    query.seq = query.older ? gaps.back().end : gaps.front().start;
  } else if (isShort && !numbered.empty()) {
    query.seq = query.older ? numbered.back() : numbered.front();
  }
  query.rangeText = formatGaps(gaps, query.older);
  query.knownSeqs = std::move(known);
  return true;
}

MessageList makePlaceholders(const ServerPageQuery& query, const MessageList& received) {
  // Only a mention list's own rows say what puts a placeholder into that view.
  if (query.mentions && received.empty()) return {};
  const std::string mentions = query.mentions ? received.back()->atQuarids : "";

  std::set<int64_t> known = query.knownSeqs;
  for (const MessagePtr& message : received) known.insert(serverSeqOf(*message));

  const int64_t newest = received.empty() ? query.seq : serverSeqOf(*received.back());
  const int64_t lowest =
      query.older ? std::max(kFirstSeq, query.seq - query.pageSize) : query.seq + 1;
  // Both ends exclude `query.seq`. Older from 20 with a page size of 5 covers 19 down to 15; newer
  // from 10 with 14 as the last received covers 11 to 13. A newer query that received nothing gets
  // an empty range, so no numbers are invented past the end.
  const int64_t highest = (query.older ? query.seq : newest) - 1;

  MessageList placeholders;
  for (int64_t i = 0; i <= highest - lowest && placeholders.size() < kMaxPlaceholders; ++i) {
    const int64_t seq = query.older ? highest - i : lowest + i;
    if (!known.contains(seq)) placeholders.push_back(makePlaceholder(query, seq, mentions));
  }
  return placeholders;
}

MessagePtr passNearestUnknown(ServerPageQuery& query) {
  if (query.mentions || (query.older && query.seq <= kFirstSeq)) return nullptr;
  const int64_t step = query.older ? -1 : 1;
  int64_t seq = query.seq + step;
  while (query.knownSeqs.contains(seq)) seq += step;
  // Towards older messages the walk can end at 0, when every lower number is known; the query is
  // still unchanged then.
  if (seq < kFirstSeq) return nullptr;
  query.knownSeqs.insert(seq);
  query.seq = seq;
  return makePlaceholder(query, seq, "");
}

}  // namespace lvrx
