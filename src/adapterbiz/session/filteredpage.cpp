#include "adapterbiz/session/filteredpage.h"

#include <algorithm>

#include "chat/model/tmessage.h"
#include "common/ids.h"

namespace lvrx {
namespace {

// A content's share of the answer: the message's styled text is itself quoted, and quoting
// doubles what a content has already quoted.
constexpr size_t kShownPerStoredByte = 4;

bool passes(const TMessage& message, const PageFilter& filter, const std::string& owner) {
  const auto allows = [](const std::set<int>& wanted, auto value) {
    return wanted.empty() || wanted.contains(toNumber(value));
  };
  return allows(filter.bodyTypes, message.bodyType) &&
         allows(filter.aliveStates, message.aliveStatus) &&
         !(message.bodyType == BodyType::PeerOnly && message.from == owner);
}

}  // namespace

FilteredPage collectFilteredPage(MessagePageQuery query, const PageFilter& filter,
                                 const std::function<MessagePage(const MessagePageQuery&)>& fetch) {
  const std::string owner = sessionOwner(query.sessionId);
  MessageList taken;  // Like each batch, in order of distance from the base.
  ListBudget budget;
  const auto isFull = [&] { return std::ssize(taken) == query.pageSize || budget.isCut(); };
  while (!isFull()) {
    auto [batch, hasMore] = fetch(query);
    std::erase(batch, nullptr);
    if (query.older) std::ranges::reverse(batch);
    if (batch.empty() || batch.back()->msgId == query.baseMsgId) break;

    for (const MessagePtr& message : batch) {
      if (isFull()) break;
      if (!passes(*message, filter, owner)) continue;
      if (budget.take(message->content.size() * kShownPerStoredByte)) taken.push_back(message);
    }
    if (!hasMore && std::ssize(batch) < query.pageSize) break;
    query.baseMsgId = batch.back()->msgId;
  }

  if (query.older) std::ranges::reverse(taken);
  std::ranges::stable_sort(taken, {}, [](const MessagePtr& message) {
    return std::pair(message->seqId, message->timestamp);
  });
  return {std::move(taken), budget.isCut()};
}

}  // namespace lvrx
