#pragma once

#include <string_view>

namespace lvrx {

// Most operations on messages have a command or a code for each view of a session.
template <typename T>
struct ByView {
  constexpr const T& of(std::string_view parentMsgId, bool mentions) const {
    if (parentMsgId.empty()) return mentions ? mention : plain;
    return mentions ? replyWithMention : reply;
  }

  T plain;
  T reply;
  T mention;
  T replyWithMention;
};

}  // namespace lvrx
