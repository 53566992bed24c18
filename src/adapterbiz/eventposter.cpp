#include "adapterbiz/eventposter.h"

#include "common/json.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

constexpr const char* kLoggedMembers[] = {"code", "quarid", "sessionId", "msgId"};

void logEvent(const char* name, const Json::Value& data) {
  std::string ids;
  for (const char* key : kLoggedMembers) {
    if (hasMember(data, key)) ids.append(" ").append(key).append(":").append(readString(data, key));
  }
  LOG_INFO << "event " << name << ids;
}

// The same text as styledJson() of {"funcID": name, "response": styledJson(data)}, with no more
// than two large copies alive at once: the data may be a message of tens of megabytes.
std::string textResponseToJson(const char* name, Json::Value data) {
  const std::string response = styledJson(data);
  data = Json::Value();
  StyledMember members[] = {{"funcID", std::string_view(name)}, {"response", response}};
  std::string event;
  event.reserve(response.size() + response.size() / 16 + 64);
  appendStyledMembers(members, 0, event);
  event += '\n';
  return event;
}

}  // namespace

std::string eventToJson(EventShape shape, const char* name, Json::Value data) {
  Json::Value event;
  switch (shape) {
    case EventShape::Flat:
      event = std::move(data);
      break;
    case EventShape::ObjectResponse:
      event["response"] = std::move(data);
      break;
    case EventShape::TextResponse:
      return textResponseToJson(name, std::move(data));
    case EventShape::Param:
      event["param"] = std::move(data);
      break;
  }
  event["funcID"] = name;
  return styledJson(event);
}

void EventPoster::post(EventShape shape, const char* name, Json::Value data, EventReceipt receipt,
                       EventLoss loss) const {
  if (shape != EventShape::Flat) logEvent(name, data);
  sink_->TakeEvent(eventToJson(shape, name, std::move(data)), std::move(receipt), std::move(loss));
}

void EventPoster::postWritten(const char* name, const Json::Value& logged, std::string event,
                              EventReceipt receipt, EventLoss loss) const {
  logEvent(name, logged);
  sink_->TakeEvent(std::move(event), std::move(receipt), std::move(loss));
}

}  // namespace lvrx
