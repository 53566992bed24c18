#pragma once

#include <json/json.h>

#include <string>

#include "adapterbiz/eventsink.h"
#include "common/json.h"

namespace lvrx {

// Where an event's data stands in its object.
enum class EventShape {
  Flat,            // {"funcID": name, ...data}
  ObjectResponse,  // {"funcID": name, "response": data}
  TextResponse,    // {"funcID": name, "response": "the styled text of data"}
  Param,           // {"funcID": name, "param": data}
};

// The text that JavaScript receives.
std::string eventToJson(EventShape shape, const char* name, Json::Value data);

// The step that every listener and every command with a late answer ends in. Cheap to copy into a
// task, and safe on any thread.
class EventPoster {
 public:
  explicit EventPoster(IEventSink& sink) : sink_(&sink) {}

  // All but flat events are logged, with their ids only: the rest may be message text or keys.
  void post(EventShape shape, const char* name, Json::Value data, EventReceipt receipt = {},
            EventLoss loss = {}) const;

  // A TextResponse event whose text is written already; `logged` is the data as far as post() logs
  // it.
  void postWritten(const char* name, const Json::Value& logged, std::string event,
                   EventReceipt receipt = {}, EventLoss loss = {}) const;

  // An event that is nothing but its data.
  void postUnnamed(const Json::Value& data) const { sink_->TakeEvent(styledJson(data), {}, {}); }

 private:
  IEventSink* sink_;
};

}  // namespace lvrx
