#pragma once

#include <string>
#include <string_view>

#include "common/ids.h"

namespace lvrx {

// One group, as one own address sees it.
struct GroupRef {
  static GroupRef ofSession(std::string_view sessionId) {
    return {sessionOwner(sessionId), sessionPeer(sessionId)};
  }

  std::string sessionId() const { return makeSessionId(own, address); }
  bool isComplete() const { return !own.empty() && !address.empty(); }

  std::string own;
  std::string address;
};

}  // namespace lvrx
