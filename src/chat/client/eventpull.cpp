#include "chat/client/eventpull.h"

#include <algorithm>
#include <optional>

#include "chat/codec/carriedframe.h"
#include "chat/codec/gatewayrequest.h"
#include "chat/codec/requestbody.h"
#include "chat/codec/requestheader.h"
#include "chat/codec/strictreader.h"
#include "common/errorcodes.h"
#include "common/json.h"
#include "common/task/taskqueue.h"
#include "common/text.h"
#include "connect/linkerrors.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

constexpr int kPageSize = 100;
// Behind its first page, a pull leaves out all but this many of the newest events.
constexpr int64_t kGapLimit = 200;

std::string makeSyncOfflineEventsRequest(const std::string& account, int64_t from, int pageSize) {
  Json::Value query;
  query["from"] = account;
  query["eventSeqId"] = from;
  query["pageSize"] = pageSize;
  return makeQueryRequest(std::move(query));
}

EventOwner ownerOfPulled(int type) {
  if (isGroupEvent(type)) return EventOwner::Group;
  return isTopicEvent(type) ? EventOwner::Topic : EventOwner::Chat;
}

}  // namespace

TError EventPull::run(const EventSource& source) const {
  EventCursors::Pull pull = cursors_.beginPull(source);
  for (const EventStream stream : kEventStreams) {
    if (TError result = pullStream(source, stream, pull.from[stream]); !result.isSuccess()) {
      return result;
    }
  }
  cursors_.endPull(pull);
  return {};
}

TError EventPull::pullStream(const EventSource& source, EventStream stream, int64_t from) const {
  const LvrxCommand command =
      stream == EventStream::Topic ? CMD_SYNC_TOPIC_EVENT_IN_PAGE : CMD_SYNC_OFFLINE_EVENT_IN_PAGE;
  int pageSize = kPageSize;
  std::optional<int64_t> newest;  // Known once a page has come.
  TError lost;                    // Why the first page that did not come did not.
  for (;;) {
    QZLVRXHeader header = makeRequestHeader(command, source.account, {}, source.gateway);
    Json::Value reply;
    {
      // The result holds the page once more as text, which is let go of at the end of this block:
      // its messages can be tens of megabytes.
      const TError result =
          sendAndRead(host_, header, makeSyncOfflineEventsRequest(source.account, from, pageSize),
                      reply, {.timeout = timeout_, .link = LinkChoice::Short});
      if (isTooLargeReply(result)) {
        // An event too large to be received must not hold back those after it, at this login or
        // any later one: smaller pages find it, and it is left out. Such events tend to come in a
        // row, so the pages grow again only as they come whole.
        if (pageSize > 1) {
          pageSize /= 2;
          continue;
        }
        LOG_ERROR << "event too large to receive, left out: eventSeqId:" << from + 1;
        if (lost.isSuccess()) cursors_.storePage(source, stream, from + 1);
        ++from;
        continue;
      }
      if (!result.isSuccess()) {
        // A page that does not come must not hold back the events behind it, which may take back
        // or change what came before: they are handled, and the cursor stays before the hole, so
        // that the next pull brings it. The hole's messages come by a page meanwhile.
        const bool behind = newest && from + pageSize < *newest;
        if (result.code != kErrTimeout || !behind) return lost.isSuccess() ? result : lost;
        if (lost.isSuccess()) lost = result;
        from += pageSize;
        continue;
      }
    }
    pageSize = std::min(2 * pageSize, kPageSize);

    const Json::Value& page = member(reply, "data");
    const bool hasEvents = member(page, "events").isArray();
    if (toInt(readString(reply, "code")) != kServerOk || !hasEvents) return lost;
    StrictReader read;
    const int64_t last = read.number64(page, "lastEventSeqId");
    newest = read.number64(page, "maxEventSeqId");
    if (!read.ok()) return {kErrJson, read.error().desc};

    dispatchPage(source, header, reply["data"]["events"], /*behindHole=*/!lost.isSuccess());
    if (last <= std::max<int64_t>(from, 0)) return lost;
    if (lost.isSuccess()) cursors_.storePage(source, stream, last);
    if (last >= *newest) return lost;
    from = std::max(last, *newest - kGapLimit);
  }
}

void EventPull::dispatchPage(const EventSource& source, const QZLVRXHeader& header,
                             Json::Value& events, bool behindHole) const {
  const auto lock = cursors_.lockPage();
  const std::string noPayload;
  for (Json::Value& event : events) {
    const int type = readInt(event, "eventType", LVRX_EVENT_UNKNOWN);
    const EventStream stream = streamOfEvent(type);
    const int64_t seqId = readInt64(event, "eventSeqId");
    if (!cursors_.claim(source, stream, seqId)) continue;
    const EventOwner owner = ownerOfPulled(type);
    // Nothing reads an event's frame once its owner has opened it, as with a pushed event.
    const FrameTextRelease release(event);
    runGuarded("syncSessionEvent", [&] {
      dispatch_(owner, {header, noPayload, event, /*pulled=*/true});
    });
    // A clear behind the hole covers the hole's messages too, which come after it here.
    if (behindHole) cursors_.release(source, stream, seqId);
  }
}

}  // namespace lvrx
