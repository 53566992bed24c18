#pragma once

#include <json/json.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

#include "chat/client/eventcursors.h"
#include "chat/client/gatewayevent.h"
#include "chat/client/replywaiters.h"
#include "common/task/taskqueue.h"

namespace lvrx {

// Takes every packet from the gateways to the request that waits for it or to its event's owner.
//
// An event's handler may itself wait for a reply, so replies never queue behind events. Each owner
// has a queue of one worker: it gets its events in the order of arrival, which keeps a revocation
// behind its message, and one that blocks holds up no other owner.
class PacketRouter {
 public:
  PacketRouter(ReplyWaiters& waiters, EventCursors& cursors, TaskQueue& messageQueue,
               EventDispatcher dispatch);

  // For a session's receive thread: returns at once.
  void receive(const QZLVRXHeader& header, std::string_view payload);

  // Handles a packet that came inside a message, on this thread. Never throws. Its sequence id is
  // the sender's word and is not stored: a high one would hide all later offline events.
  void handleNow(const QZLVRXHeader& header, std::string_view payload);

  // Runs `task` once the queues of `owners` have handled every event that they hold now, on the
  // thread of the last of them. Never throws.
  void afterQueued(std::initializer_list<EventOwner> owners, std::function<void()> task);

 private:
  struct Push {
    QZLVRXHeader header;
    std::string payload;  // Empty unless the channel takes the event.
    size_t payloadSize = 0;
    mutable Json::Value json;  // Its frame's text may be let go of once opened; see post().
    int type = 0;
    int64_t seqId = 0;
    EventOwner owner = EventOwner::Chat;
    EventSource source;
  };
  using PushPtr = std::shared_ptr<const Push>;

  // Deals with a reply or a useless packet, and answers null; a push is left to the caller.
  PushPtr admit(const QZLVRXHeader& header, std::string_view payload);
  void sortGroupEvent(const PushPtr& push);
  // `meaning` is the event's type, or the one that its notice code stands for.
  void post(TaskQueue& queue, const PushPtr& push, int meaning);
  void deliver(const Push& push);
  // False for a stranger's event and for the answer to a request.
  bool handOver(const Push& push);

  ReplyWaiters& waiters_;
  EventCursors& cursors_;
  TaskQueue& messageQueue_;
  const EventDispatcher dispatch_;
  std::map<EventOwner, TaskQueue> ownerQueues_;
  TaskQueue groupSorter_{1, "groupEventSorter"};  // Its tasks never wait for the network.
  TaskQueue frameOpeners_{2, "frameOpeners"};     // Decrypt the messages that wait for their turn.
};

}  // namespace lvrx
