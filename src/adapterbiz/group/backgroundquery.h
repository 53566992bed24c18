#pragma once

#include <json/json.h>

#include <thread>
#include <utility>

#include "adapterbiz/request.h"
#include "common/json.h"
#include "common/task/taskqueue.h"
#include "tlog/log.h"

namespace lvrx {

// Answers a command at once. `query` runs on a thread of its own, since it may wait for the gateway
// several times, and what it gives becomes the event `name`.
template <typename Query>
Answer answerByEvent(const Request& request, const char* name, Query query) {
  std::thread([events = request.events(), name, query = std::move(query)] {
    runGuarded(name, [&] {
      Json::Value data = query();
      LOG_INFO << name << " " << readString(data, "sessionId") << " code:" << readInt(data, "code");
      events.post(EventShape::Flat, name, std::move(data));
    });
  }).detach();
  return TError();
}

}  // namespace lvrx
