// Notices: the messages that tell a group's events in its session. Their content is a list of text
// parts, most of them template keys that the user interface translates and fills with the names
// that follow.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "chat/codec/groupnotifyevent.h"
#include "chat/model/tmessage.h"

namespace lvrx {

struct GroupNotice {
  MessagePtr message;                 // Its chat type is the one that the event suggests.
  std::vector<std::string> affected;  // Who was invited or removed, or has left.
  bool shown = true;                  // Whether it belongs in the session.
};

// Stores nothing. `storedGroupName` keeps a rename to the same name from being shown.
GroupNotice composeGroupNotice(const GroupNotifyEvent& event, bool offline,
                               const std::optional<std::string>& storedGroupName);

// The name in the ext data that the member `key` of `object` holds, or else `fallback`.
std::string nameInExtData(const Json::Value& object, std::string_view key, std::string fallback);

}  // namespace lvrx
