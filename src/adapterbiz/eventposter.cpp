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
      event["response"] = styledJson(data);
      break;
    case EventShape::Param:
      event["param"] = std::move(data);
      break;
  }
  event["funcID"] = name;
  return styledJson(event);
}

void EventPoster::post(EventShape shape, const char* name, Json::Value data,
                       EventReceipt receipt) const {
  if (shape != EventShape::Flat) logEvent(name, data);
  sink_->OnEvent(eventToJson(shape, name, std::move(data)), std::move(receipt));
}

}  // namespace lvrx
