#include "chat/client/packetrouter.h"

#include <atomic>
#include <optional>

#include "chat/codec/carriedframe.h"
#include "chat/codec/groupnotifyevent.h"
#include "chat/db/tdbimpl.h"
#include "common/json.h"
#include "common/task/trace.h"
#include "common/text.h"
#include "connect/tlvrxchannel.h"
#include "platform/freememory.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

constexpr std::pair<EventOwner, const char*> kOwnerQueues[] = {
    {EventOwner::Chat, "chatEvents"},       {EventOwner::Group, "groupEvents"},
    {EventOwner::Topic, "topicEvents"},     {EventOwner::Contact, "contactEvents"},
    {EventOwner::Channel, "channelEvents"},
};

EventOwner ownerOfPush(int type, const QZLVRXHeader& header) {
  if (isContactEvent(type)) return EventOwner::Contact;
  if (isTopicEvent(type)) return EventOwner::Topic;
  if (isGroupEvent(type)) return EventOwner::Group;
  return hasChannelMarker(header) ? EventOwner::Channel : EventOwner::Chat;
}

// Such a push may concern a message that has yet to be pulled, so a pull must not skip it.
bool takesMessageBack(int type) {
  switch (type) {
    case LVRX_EVENT_MSG_REVOKED:
    case LVRX_EVENT_MSG_BURNED:
    case LVRX_EVENT_MSG_DELETED:
    case LVRX_EVENT_MSG_REPLY_REVOKED:
    case LVRX_EVENT_MSG_REPLY_DELETED:
    case LVRX_EVENT_MSG_REPLY_BURNED:
    case LVRX_EVENT_TOPIC_REPLY_REVOKED:
    case LVRX_EVENT_TOPIC_REPLY_DELETED:
    case LVRX_EVENT_TOPIC_DELETED:
    case LVRX_EVENT_GROUP_AT_MESSAGE_DELETED:
      return true;
    default:
      return false;
  }
}

// The "type" of the packet inside a D-group's or an N-group's event.
std::string carriedType(const Json::Value& event) {
  QZLVRXHeader header;
  std::string payload;
  openPacketMember(event, header, payload);
  return readString(parseJsonOrNull(payload), "type");
}

// The link layer's reply to a request whose connection broke carries nothing but the packet id.
bool isDisconnectNotice(const QZLVRXHeader& header) { return header.is(LvrxCommand{}); }

// Payloads hold keys and message text, and are never logged.
std::string describe(const QZLVRXHeader& header, size_t payloadSize) {
  const auto [space, command] = getLvrxCmdName(header.commandSpace, header.command);
  return " packetId:" + header.packetId + " " + space + " " + command +
         " length:" + std::to_string(payloadSize);
}

}  // namespace

PacketRouter::PacketRouter(ReplyWaiters& waiters, EventCursors& cursors, TaskQueue& messageQueue,
                           EventDispatcher dispatch)
    : waiters_(waiters),
      cursors_(cursors),
      messageQueue_(messageQueue),
      dispatch_(std::move(dispatch)) {
  for (const auto& [owner, name] : kOwnerQueues) ownerQueues_.try_emplace(owner, 1, name);
}

void PacketRouter::receive(const QZLVRXHeader& header, std::string_view payload) {
  const PushPtr push = admit(header, payload);
  if (!push) return;
  if (push->owner != EventOwner::Contact) {
    cursors_.queuePush(push->source, streamOfEvent(push->type), push->seqId);
  }
  if (push->owner == EventOwner::Group) {
    groupSorter_.addTask([this, push] { sortGroupEvent(push); });
  } else {
    post(ownerQueues_.at(push->owner), push, push->type);
  }
}

void PacketRouter::handleNow(const QZLVRXHeader& header, std::string_view payload) {
  runGuarded("handleLVRXChannelMsg", [&] {
    const PushPtr push = admit(header, payload);
    if (!push) return;
    if (push->owner == EventOwner::Contact && isRelayed(header)) {
      // Whoever sent it has no say in the contact list.
      LOG_ERROR << "dropped a relayed contact event" << describe(header, payload.size());
    } else {
      handOver(*push);
    }
  });
}

void PacketRouter::afterQueued(std::initializer_list<EventOwner> owners,
                               std::function<void()> task) {
  struct Barrier {
    Barrier(size_t queues, std::function<void()> then) : left(queues), task(std::move(then)) {}

    std::atomic<size_t> left;
    const std::function<void()> task;
  };
  if (owners.size() == 0) return runGuarded("afterQueued", task);
  const auto barrier = std::make_shared<Barrier>(owners.size(), std::move(task));
  const auto arrive = [barrier] {
    if (--barrier->left == 0) runGuarded("afterQueued", barrier->task);
  };
  for (const EventOwner owner : owners) {
    TaskQueue& queue = ownerQueues_.at(owner);
    if (owner == EventOwner::Group) {
      // A group event waits in the sorter before its queue.
      groupSorter_.addTask([&queue, arrive] { queue.addTask(arrive); });
    } else {
      queue.addTask(arrive);
    }
  }
}

PacketRouter::PushPtr PacketRouter::admit(const QZLVRXHeader& header, std::string_view payload) {
  if (waiters_.complete(header.packetId, payload)) return nullptr;

  Json::Value json;
  if (!parseJson(payload, json).isSuccess()) {
    LOG_ERROR << "parse payload failed" << describe(header, payload.size());
    return nullptr;
  }
  if (header.is(CMD_DGROUP_OPERATION) || isDisconnectNotice(header)) {
    // A plain success only acknowledges the request; its answer follows as an event.
    if (hasMember(json, "code") && toInt(readString(json, "code")) != kServerOk) {
      waiters_.complete(header.packetId + kSecondReplySuffix, payload);
    }
    return nullptr;
  }
  if (!header.is(CMD_SYNC_ONLINE_NOTIFY)) {
    LOG_WARNING << "onRecvMessage should only handle command space LVRX_CMD_DOMAIN_SYNC_EVENT and "
                   "command CMD_SYNC_ONLINE_NOTIFY."
                << describe(header, payload.size());
    return nullptr;
  }

  const int type = readInt(json, "eventType", LVRX_EVENT_UNKNOWN);
  const int64_t seqId = readInt64(json, "eventSeqId");
  const EventSource source{toLower(header.receiver), header.targetAddress};
  const EventOwner owner = ownerOfPush(type, header);
  // Only the channel reads the payload, and a message's can be tens of megabytes.
  const bool forChannel = owner == EventOwner::Channel || hasChannelMarker(header);
  return std::make_shared<const Push>(
      Push{header, forChannel ? std::string(payload) : std::string(), payload.size(),
           std::move(json), type, seqId, owner, source});
}

// Some group events are the answers that requests wait for, and must not queue behind notices.
void PacketRouter::sortGroupEvent(const PushPtr& push) {
  int meaning = push->type;
  if (push->type == LVRX_EVENT_GROUP_D_DOMAIN_EVENTS) {
    const std::string code = carriedType(push->json);
    if (!code.starts_with('R')) return deliver(*push);
    meaning = eventTypeOfNotice(code);
    // This one answers the creation of a group, once it has fetched the group.
    if (meaning == LVRX_EVENT_GROUP_IS_CREATED) return post(messageQueue_, push, meaning);
  }
  post(ownerQueues_.at(EventOwner::Group), push, meaning);
}

void PacketRouter::post(TaskQueue& queue, const PushPtr& push, int meaning) {
  const bool takesBack = takesMessageBack(meaning);
  // From now on a pull skips the event. Contact events have no place in the pulled streams.
  if (push->owner != EventOwner::Contact && !takesBack &&
      cursors_.hasTriedLogin(push->source.account)) {
    cursors_.claim(push->source, streamOfEvent(push->type), push->seqId);
  }
  const auto frame =
      push->owner == EventOwner::Chat
          ? openAhead(std::shared_ptr<const Json::Value>(push, &push->json), frameOpeners_)
          : nullptr;
  const auto handle = [this, push, frame, takesBack] {
    // Its message may be in the page that a pull is working through.
    const auto lock = takesBack ? cursors_.lockPage() : std::unique_lock<std::mutex>();
    // A frame that is not opened ahead is read by this task alone; so is a group event's, which
    // the sorter has read before it posted the event, and a topic event's.
    std::optional<FrameTextRelease> release;
    const EventOwner owner = push->owner;
    if (owner == EventOwner::Group || owner == EventOwner::Topic ||
        (owner == EventOwner::Chat && !frame)) {
      release.emplace(push->json);
    }
    LOG_INFO << "[taskqueue]-----start handle packageid:" << push->header.packetId;
    deliver(*push);
    LOG_INFO << "[taskqueue]-----end handle packageid:" << push->header.packetId;
    if (push->payloadSize >= platform::kLargeWork) platform::releaseFreeMemorySoon();
  };
  queue.addTask(trace_task(handle, __FILE__, "lvrx::LvrxCallbackImpl::onRecvMessage", __LINE__));
}

void PacketRouter::deliver(const Push& push) {
  bool isInStream = false;
  runGuarded("handleLVRXChannelMsg", [&] { isInStream = handOver(push); });
  if (push.owner != EventOwner::Contact) {
    cursors_.finishPush(push.source, streamOfEvent(push.type), push.seqId, isInStream);
  }
}

bool PacketRouter::handOver(const Push& push) {
  // The receiver chooses an account's database, which would be created on first use.
  const std::string& account = push.source.account;
  if (!cursors_.hasTriedLogin(account) && !LVRXDBImpl::getInstance().getQuarid(account)) {
    LOG_WARNING << "dropped an event for another address"
                << describe(push.header, push.payloadSize);
    return false;
  }
  LOG_INFO << "eventType is " << push.type << " " << getLvrxEventName(push.type);

  const GatewayEvent event{push.header, push.payload, push.json};
  const TError result = dispatch_(push.owner, event);
  if (result.code == kEventWasReply) return false;
  if (push.owner == EventOwner::Group && hasChannelMarker(push.header)) {
    dispatch_(EventOwner::Channel, event);
  }
  return true;
}

}  // namespace lvrx
