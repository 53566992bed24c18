#pragma once

#include <chrono>

#include "chat/client/eventcursors.h"
#include "chat/client/gatewayevent.h"
#include "connect/irequesthost.h"

namespace lvrx {

// Fetches the events that an account has missed at one gateway, page by page, and hands them to
// their owners on the calling thread.
class EventPull {
 public:
  EventPull(IRequestHost& host, EventCursors& cursors, EventDispatcher dispatch,
            std::chrono::milliseconds timeout)
      : host_(host), cursors_(cursors), dispatch_(std::move(dispatch)), timeout_(timeout) {}

  // A page whose reply does not come in time leaves a hole: the pages behind it are handled all the
  // same, but the pull fails, and the next one starts before the hole and handles them again after
  // it, in this process as in the next, since they may take back or clear what the hole brings. Any
  // other failure ends the pull, and the next one goes on behind the pages handled until then.
  TError run(const EventSource& source) const;

 private:
  TError pullStream(const EventSource& source, EventStream stream, int64_t from) const;
  // `behindHole`: the events are to be handled again by the pull that fills the hole.
  void dispatchPage(const EventSource& source, const QZLVRXHeader& header, Json::Value& events,
                    bool behindHole) const;

  IRequestHost& host_;
  EventCursors& cursors_;
  const EventDispatcher dispatch_;
  const std::chrono::milliseconds timeout_;
};

}  // namespace lvrx
