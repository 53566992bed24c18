#pragma once

#include <functional>
#include <type_traits>

#include "common/listenerlist.h"
#include "common/sourcelocation.h"
#include "common/task/strand.h"
#include "common/task/trace.h"
#include "connect/irequesthost.h"

namespace lvrx {

// Listeners that hear of things on the client's callback queue, never on the thread that raises
// them:  listeners.post(&IChatListener::onMsgRevoked)(sessionId, msgId);
template <typename Listener>
class PostedListeners : public ListenerList<Listener> {
 public:
  // Only remembers `host`, which must outlive the list.
  explicit PostedListeners(IRequestHost& host)
      : host_(host), inOrder_(std::bind_front(&IRequestHost::postCallbackTask, &host)) {}

  // A function with the callback's parameters. It posts one task, traced under the caller's name,
  // that holds copies of the arguments and the listeners registered at that moment. Listeners hear
  // of things in the order of these calls, so never of a revoke before its message.
  template <typename... Params>
  [[nodiscard]] auto post(void (Listener::*callback)(Params...),
                          SourceLocation origin = SourceLocation::current()) const {
    return poster(callback, origin, [this](auto task) { inOrder_.addTask(std::move(task)); });
  }

  // The same outside that order, for a callback that may wait for the network.
  template <typename... Params>
  [[nodiscard]] auto postAside(void (Listener::*callback)(Params...),
                               SourceLocation origin = SourceLocation::current()) const {
    return poster(callback, origin, [this](auto task) { host_.postCallbackTask(std::move(task)); });
  }

 private:
  template <typename... Params>
  auto poster(void (Listener::*callback)(Params...), SourceLocation origin, auto schedule) const {
    return [this, callback, origin, schedule](std::decay_t<Params>... args) {
      auto deliver = [listeners = this->snapshot(), callback, ... args = std::move(args)] {
        for (const auto& listener : listeners) ((*listener).*callback)(args...);
      };
      schedule(trace_task(std::move(deliver), origin));
    };
  }

  IRequestHost& host_;
  Strand inOrder_;
};

}  // namespace lvrx
