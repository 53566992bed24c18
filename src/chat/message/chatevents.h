// Which conversation a chat event is about. `own` is the address that received it.
#pragma once

#include <string>

#include "common/ids.h"
#include "common/json.h"
#include "common/terror.h"

namespace lvrx {

inline bool namesGroup(const Json::Value& event) {
  return hasMember(event, "groupQuarid") || hasMember(event, "appQuarid");
}

// Empty when the event names none.
inline std::string groupOf(const Json::Value& event) {
  std::string group = readString(event, "groupQuarid");
  return group.empty() ? readString(event, "appQuarid") : group;
}

// The session with whichever of "to" and "from" is not the own address.
inline std::string peerSessionOf(const std::string& own, const Json::Value& event) {
  return makePeerSessionId(own, readString(event, "to"), readString(event, "from"));
}

inline TError forgedSender() { return {kErrBadParameter, "forged sender"}; }

}  // namespace lvrx
