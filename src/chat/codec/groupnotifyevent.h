// Group events as the gateway sends them. Those of a C-group have their own event type and their
// values at the top level. Those of D-groups and N-groups all have type 52 and carry a frame whose
// payload names a notice code, or else is the final answer to a request.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "chat/codec/groupref.h"
#include "common/json.h"
#include "common/terror.h"
#include "connect/lvrxevents.h"

namespace lvrx {

// Event types that never travel.
inline constexpr int kEventMemberNameUpdated = -101;
inline constexpr int kEventGroupConfigUpdated = -102;
inline constexpr int kEventJoinGreeting = -103;  // `payload` is the group's configuration.
inline constexpr int kEventRefusedByBlacklist = -104;

struct GroupNotifyEvent {
  // `source` must outlive the record.
  explicit GroupNotifyEvent(const Json::Value& source) : json(&source) {}

  GroupRef group() const { return {to, groupQuarid}; }

  // What the carried frame says, where the event has one.
  bool hasPayload() const { return !payload.empty(); }
  const Json::Value& body() const { return member(parsedPayload, "body"); }
  bool isOfDGroup() const { return readString(parsedPayload, "type").starts_with("RA"); }

  const Json::Value* json;
  int64_t eventSeqId = -1;
  int eventType = LVRX_EVENT_UNKNOWN;  // For a known notice code, the type that it stands for.
  std::string from;
  std::string to;         // The own address that received the event.
  std::string sessionId;  // Empty unless `to` and `groupQuarid` are known.
  std::string groupQuarid;
  std::string quarid;  // The member whom the event is about.
  int64_t timestamp = 0;
  std::string name;  // That member's.
  std::string adminName;
  std::string groupName;
  std::string packetId;
  std::string payload;
  Json::Value parsedPayload;
  std::string memberExtData;
  std::string fromName;
};

// The event type that a notice code stands for; LVRX_EVENT_UNKNOWN for any other text.
int eventTypeOfNotice(std::string_view code);

// Fills the record from its JSON. Fails for a frame that cannot be read and, when the event was
// pulled (`offline`), for the notice codes that matter only when they are pushed.
TError toGroupNotifyEvent(GroupNotifyEvent& event, bool offline);

// The event's JSON for a log line, without the members that may hold messages or keys.
std::ostream& streamStyledJson(std::ostream& out, const GroupNotifyEvent& event);

inline std::ostream& operator<<(std::ostream& out, const GroupNotifyEvent& event) {
  return streamStyledJson(out, event);
}

}  // namespace lvrx
