#pragma once

#include <source_location>
#include <type_traits>

#include "common/listenerlist.h"
#include "common/task/trace.h"
#include "connect/irequesthost.h"

namespace lvrx {

// Listeners that hear of things on the client's callback queue, never on the thread that raises
// them:  listeners.post(&IChatListener::onMsgRevoked)(sessionId, msgId);
template <typename Listener>
class PostedListeners : public ListenerList<Listener> {
 public:
  // Only remembers `host`, which must outlive the list.
  explicit PostedListeners(IRequestHost& host) : host_(host) {}

  // A function with the callback's parameters. It posts one task, traced under the caller's name,
  // that holds copies of the arguments and the listeners registered at that moment.
  template <typename... Params>
  [[nodiscard]] auto post(void (Listener::*callback)(Params...),
                          std::source_location origin = std::source_location::current()) const {
    return [this, callback, origin](std::decay_t<Params>... args) {
      auto deliver = [listeners = this->snapshot(), callback, ... args = std::move(args)] {
        for (const auto& listener : listeners) ((*listener).*callback)(args...);
      };
      host_.postCallbackTask(trace_task(std::move(deliver), origin));
    };
  }

 private:
  IRequestHost& host_;
};

}  // namespace lvrx
