#pragma once

#include <json/forwards.h>

#include <functional>
#include <string>

#include "chat/client/eventcursors.h"
#include "chat/codec/eventclass.h"
#include "common/terror.h"
#include "connect/qzlvrxheader.h"

namespace lvrx {

enum class EventOwner { Chat, Group, Topic, Contact, Channel };

// One event on its way to its owner. A pulled one has the header of the request, and no payload.
struct GatewayEvent {
  const QZLVRXHeader& header;
  const std::string& payload;
  const Json::Value& json;
  bool pulled = false;
};

// Hands an event to its owner, on the calling thread.
using EventDispatcher = std::function<TError(EventOwner owner, const GatewayEvent& event)>;

constexpr EventStream streamOfEvent(int type) {
  return isTopicEvent(type) ? EventStream::Topic : EventStream::General;
}

}  // namespace lvrx
