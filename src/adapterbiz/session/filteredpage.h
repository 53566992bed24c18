#pragma once

#include <functional>
#include <set>

#include "adapterbiz/json/listjson.h"
#include "chat/api/chatqueries.h"

namespace lvrx {

// An empty set lets everything pass.
struct PageFilter {
  std::set<int> bodyTypes;
  std::set<int> aliveStates;
};

struct FilteredPage {
  MessageList messages;
  bool cut = false;  // Ended early, at the bytes that a list answer carries.
};

// The `query.pageSize` messages nearest to the base that pass the filter, oldest first. Fetches
// further pages for as long as too few have passed.
FilteredPage collectFilteredPage(MessagePageQuery query, const PageFilter& filter,
                                 const std::function<MessagePage(const MessagePageQuery&)>& fetch);

}  // namespace lvrx
