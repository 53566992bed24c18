#pragma once

#include <string>
#include <vector>

#include "adapterbiz/eventposter.h"
#include "adapterbiz/eventsink.h"
#include "common/json.h"

namespace lvrx::test {

// The sink behind a listener or a handler under test.
class RecordedEvents : public EventSink {
 public:
  EventPoster poster() { return EventPoster(*this); }

  // The events since the last call, parsed.
  std::vector<Json::Value> take() {
    std::vector<Json::Value> events;
    while (const auto text = takeOldest()) events.push_back(parseJsonOrNull(*text));
    return events;
  }
};

}  // namespace lvrx::test
