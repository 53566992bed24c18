// The packet router and the event pull, with a recorder in place of the managers.

#include <filesystem>
#include <future>
#include <numeric>

#include "chat/client/eventpull.h"
#include "chat/client/packetrouter.h"
#include "chat/db/tdbimpl.h"
#include "common/encoding.h"
#include "connect/frame.h"
#include "support/liveclient.h"
#include "support/wait.h"

namespace lvrx {
namespace {

using namespace std::chrono_literals;
using enum EventOwner;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Ids = std::vector<int64_t>;

// Both ends are included, so range(1, 3) gives 1, 2, 3.
Ids range(int64_t first, int64_t last) {
  Ids ids(last - first + 1);
  std::iota(ids.begin(), ids.end(), first);
  return ids;
}

Ids operator+(Ids first, const Ids& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

class EventsTest : public test::LiveClientTest {
 protected:
  EventsTest() { cursors.noteLogin(source.account, source.gateway); }

  // The hook runs before the lock is taken, so a handler that blocks does not stop others from
  // recording. The ids therefore stand in the order in which handlers finished, and an event whose
  // hook throws is not recorded.
  TError record(EventOwner owner, const GatewayEvent& event) {
    const TError result = onEvent ? onEvent(event.json) : TError();
    const std::lock_guard lock(mutex);
    owners.push_back(owner);
    ids.push_back(readInt64(event.json, "eventSeqId"));
    return result;
  }

  // Returns a copy made under the lock, because worker threads may still be adding ids.
  Ids handled() {
    const std::lock_guard lock(mutex);
    return ids;
  }

  QZLVRXHeader pushHeader(const std::string& extraData = {}) const {
    QZLVRXHeader header{
        .receiver = source.account, .extraData = extraData, .targetAddress = source.gateway};
    header.setCommand(CMD_SYNC_ONLINE_NOTIFY);
    return header;
  }

  static std::string event(int type, int64_t seqId, const std::string& carried = {}) {
    Json::Value json;
    json["eventType"] = type;
    json["eventSeqId"] = seqId;
    // The carried text is wrapped in a group operation frame, from which the router can read the
    // type of a group notice.
    json["packet"] = base64UrlEncode(*joinFrame(CMD_DGROUP_OPERATION, "", carried));
    return writeCompactJson(json);
  }

  // Keeps events at the gateway for a pull.
  void keep(int count, int type = LVRX_EVENT_SEND_MSG) {
    Json::Value args;
    args["address"] = source.account;
    // No ids are sent along. The service numbers the events itself, from 1 in each stream.
    for (int i = 0; i < count; ++i) args["events"][i]["eventType"] = type;
    service.call("events.publish", args);
  }

  // Keeps an event, and returns once its push has been handled.
  void push(int64_t seqId, int type = LVRX_EVENT_SEND_MSG) {
    keep(1, type);
    // Counted before the router gets the event, because a worker may handle it before receive()
    // returns. The seqId passed in has to be the number that keep(1) has just been given at the
    // gateway.
    const size_t before = handled().size();
    router.receive(pushHeader(), event(type, seqId));
    ASSERT_TRUE(test::waitUntil([&] { return handled().size() > before; }));
  }

  // Reads the ids from the database and not from the cursors, so it sees what would survive the
  // process.
  PerStream<int64_t> stored() const {
    PerStream<int64_t> ids;
    LVRXDBImpl::getInstance().getDomainEventSeqIds(source.account, source.gateway, ids.general,
                                                   ids.topic);
    return ids;
  }

  TError pull() { return EventPull(client, cursors, dispatch, 1min).run(source); }

  // Gives each test an account of its own, so ids stored by an earlier test do not count in the
  // next.
  static inline int accounts = 0;
  const EventSource source{"user" + std::to_string(++accounts) + "@events.test",
                           service.endpoint("gateway")};
  std::function<TError(const Json::Value&)> onEvent;
  std::mutex mutex;
  std::vector<EventOwner> owners;
  Ids ids;

  const EventDispatcher dispatch = std::bind_front(&EventsTest::record, this);
  // The order of these members matters: the waiters are built on the queue, and the router on the
  // waiters, the cursors, the queue and the dispatcher.
  TaskQueue queue{2, "messages"};
  ReplyWaiters waiters{queue};
  EventCursors cursors;
  PacketRouter router{waiters, cursors, queue, dispatch};
};

TEST_F(EventsTest, APushGoesToTheOwnerOfItsTypeAndRaisesItsStream) {
  // Type 52 goes to the group manager, and with the extra data "D000" to the channel manager as
  // well, so one push can be handled twice.
  const struct {
    int type;
    const char* extraData;
    std::vector<EventOwner> owners;
  } kRoutes[] = {
      {0, "", {Chat}},       {50, "", {Chat}},  {17, "D000", {Channel}},
      {16, "", {Group}},     {40, "", {Group}}, {52, "D000", {Group, Channel}},
      {21, "D000", {Topic}}, {25, "", {Topic}}, {53, "D000", {Contact}},
  };
  // Without a pull first, the topic ids 7 and 8 would look like a gap after 0 and would not be
  // stored.
  EXPECT_EQ(pull().code, kOk);
  int64_t seqId = 0;
  for (const auto& route : kRoutes) {
    owners.clear();
    ids.clear();
    router.receive(pushHeader(route.extraData), event(route.type, ++seqId));
    ASSERT_TRUE(test::waitUntil([&] { return handled().size() == route.owners.size(); }));
    EXPECT_EQ(owners, route.owners) << route.type;
  }

  // Neither a contact event nor an answer counts. Each is followed by one that its worker takes
  // afterwards.
  ids.clear();
  onEvent = [](auto&) { return TError(kEventWasReply, ""); };
  for (const int type : {53, 52}) {
    router.receive(pushHeader(), event(type, 90));
    router.receive(pushHeader(), event(type, 0));
  }
  EXPECT_TRUE(test::waitUntil(
      [&] { return handled().size() == 4 && stored().general == 6 && stored().topic == 8; }));
}

TEST_F(EventsTest, ARelayedEventCannotHideOfflineEvents) {
  keep(2);
  EXPECT_EQ(pull().code, kOk);
  // If this id became the position of the next pull, event 3, kept afterwards, would be skipped.
  router.handleNow(pushHeader(), event(LVRX_EVENT_SEND_MSG, 1'000'000));
  keep(1);
  EXPECT_EQ(pull().code, kOk);
  EXPECT_THAT(handled(), ElementsAre(1, 2, 1'000'000, 3));
}

TEST_F(EventsTest, RepliesGarbageAndAStrangersEventsReachNoOwner) {
  QZLVRXHeader header = pushHeader();
  router.handleNow(header, "abc");
  header.receiver = "stranger@events.test";
  router.handleNow(header, event(0, 1));
  // Merely routing an event for an unknown account must not create a database for it.
  EXPECT_FALSE(std::filesystem::exists(client.getClientConfig().getLvrxPath() +
                                       "/lvrx_stranger@events.test.db"));

  // A group operation's acknowledgement leaves its wait open; a refusal or a disconnect ends it.
  for (const LvrxCommand command : {CMD_DGROUP_OPERATION, LvrxCommand{}}) {
    std::string reply;
    header = {.packetId = "id"};
    header.setCommand(command);
    // The waiting key is the packet id "id" with a suffix. Code 200 leaves it waiting, so the wait
    // runs out after 1 ms. Code 456 ends it with kOk, because a reply has arrived, whatever that
    // reply says.
    waiters.track("id_second", true);
    router.receive(header, R"({"code": 200})");
    EXPECT_EQ(waiters.wait("id_second", reply, 1ms).code, kErrTimeout);
    waiters.track("id_second", true);
    router.receive(header, R"({"code": 456})");
    EXPECT_EQ(waiters.wait("id_second", reply, 1ms).code, kOk);
  }
  EXPECT_THAT(handled(), IsEmpty());
}

TEST_F(EventsTest, PushesWhoseHandlersWaitForRepliesFinishInOrder) {
  onEvent = [this](const Json::Value& json) {
    std::string reply;
    EXPECT_EQ(waiters.wait(readString(json, "eventSeqId"), reply, 1min).code, kOk);
    return TError();
  };
  for (const int64_t seqId : range(1, 200)) {
    // Tracked before the push, so that the reply finds its waiter even if the handler has not
    // started yet.
    waiters.track(std::to_string(seqId), true);
    router.receive(pushHeader(), event(LVRX_EVENT_SEND_MSG, seqId));
  }
  // The replies come last first, so the handler of event 1 is answered last of all, and the events
  // must still finish as 1 to 200.
  for (int seqId = 200; seqId > 0; --seqId) {
    router.receive({.packetId = std::to_string(seqId)}, "{}");
  }
  ASSERT_TRUE(test::waitUntil([&] { return stored().general == 200; }));
  EXPECT_EQ(handled(), range(1, 200));
}

TEST_F(EventsTest, AnswersToGroupRequestsOvertakeABlockedNotice) {
  std::promise<void> release;
  // The future is shared because a std::function needs a copyable callable, which a plain
  // std::future would prevent.
  onEvent = [released = release.get_future().share()](const Json::Value& json) {
    if (json["eventSeqId"] == 1) released.wait();
    return TError();
  };
  int64_t seqId = 0;
  for (const std::string type : {"RB001", "RB01E", "B12A", "RA001"}) {
    router.receive(pushHeader(), event(52, ++seqId, R"({"type": ")" + type + "\"}"));
  }
  EXPECT_TRUE(test::waitUntil([&] { return handled().size() == 2; }));
  release.set_value();
  ASSERT_TRUE(test::waitUntil([&] { return handled().size() == 4; }));
  // Events 3 and 4 are answers and pass the blocked event 1. Event 2 is a notice like event 1 and
  // stays behind it.
  EXPECT_THAT(handled(), ElementsAre(3, 4, 1, 2));
}

TEST_F(EventsTest, OfflineEventsAndAPushBeforeThePullAreEachHandledOnce) {
  keep(250);
  keep(2, LVRX_EVENT_NEW_TOPIC);
  push(251);
  EXPECT_EQ(pull().code, kOk);
  // The push, 251, is handled at once. The pull then brings 1 to 250, skips 251, and goes on with
  // topics 1 and 2.
  EXPECT_EQ(handled(), Ids{251} + range(1, 250) + range(1, 2));
  EXPECT_EQ(owners.back(), Topic);

  // The same after a reconnect. A revocation is applied again, behind the message that it names.
  ids.clear();
  push(252);
  // push() returns once the handler has recorded the event, which can be before its id is stored.
  ASSERT_TRUE(test::waitUntil([&] { return stored().general == 252; }));
  cursors.noteDisconnect(source.gateway);
  keep(2);
  push(255);
  push(256, LVRX_EVENT_MSG_REVOKED);
  EXPECT_EQ(pull().code, kOk);
  // The pull fetches 253 to 256. It skips 255, which was already pushed, but repeats 256, since
  // the message it revokes may only just have arrived.
  EXPECT_THAT(handled(), ElementsAre(252, 255, 256, 253, 254, 256));
}

// What is stored is all that the next process has.
TEST_F(EventsTest, TheStoredIdNeverPassesAnEventThatHasYetToBeHandled) {
  const auto handle = [&](int64_t seqId) {
    cursors.queuePush(source, EventStream::General, seqId);
    cursors.finishPush(source, EventStream::General, seqId, /*isInStream=*/true);
    return stored().general;
  };
  keep(4);
  EXPECT_EQ(handle(1), 1);
  // The gateway has kept 1 to 4, and 5 has arrived ahead of 2. Storing 5 now would lose 2 to 4 if
  // the process ended, so the id stays at 1 until the pull has handled them.
  EXPECT_EQ(handle(5), 1) << "2 to 4 were missed";
  EXPECT_EQ(pull().code, kOk);
  EXPECT_EQ(stored().general, 5);

  cursors.queuePush(source, EventStream::General, 7);
  // After a pull the id may move past 6, which was never pushed, but it stops short of 7 while
  // that one is unfinished.
  EXPECT_EQ(handle(8), 6) << "7 waits in another queue";
  keep(5);
  EXPECT_EQ(pull().code, kOk);
  // The gateway now holds 9 events and the pull has seen them all, but 7 still holds the stored id
  // back.
  EXPECT_EQ(stored().general, 6);
  cursors.finishPush(source, EventStream::General, 7, /*isInStream=*/false);
  // Finishing 7 frees the id at once, even though 7 itself does not count for the stream.
  EXPECT_EQ(stored().general, 9);

  cursors.noteDisconnect(source.gateway);
  // After a disconnect 10 may have been missed, so 11 cannot be stored before another pull.
  EXPECT_EQ(handle(11), 9);
}

TEST_F(EventsTest, APushedRevocationInAGroupIsAppliedAgainBehindItsMessage) {
  keep(3, LVRX_EVENT_GROUP_D_DOMAIN_EVENTS);
  router.receive(pushHeader(), event(52, 2, R"({"type": "RB01E"})"));
  router.receive(pushHeader(), event(52, 3, R"({"type": "RB01F"})"));
  ASSERT_TRUE(test::waitUntil([&] { return handled().size() == 2; }));
  EXPECT_EQ(pull().code, kOk);
  // The pull brings the missing 1, skips 2 and repeats 3, whose type RB01F makes it a revocation.
  EXPECT_THAT(handled(), ElementsAre(2, 3, 1, 3));
}

TEST_F(EventsTest, NeitherASecondPullNorARevocationOvertakesAPage) {
  keep(50);
  std::future<TError> second;
  onEvent = [&](const Json::Value& json) {
    if (json["eventSeqId"] == 1) {
      // The future is kept outside the handler, because the destructor of one from std::async
      // waits for its task, here a pull that may itself be waiting for this handler.
      second = std::async(std::launch::async, [this] { return pull(); });
      router.receive(pushHeader(), event(LVRX_EVENT_MSG_REVOKED, 51));
      // Both get time to overtake, which they must not use.
      second.wait_for(300ms);
    }
    return TError();
  };
  EXPECT_EQ(pull().code, kOk);
  EXPECT_EQ(second.get().code, kOk);
  ASSERT_TRUE(test::waitUntil([&] { return stored().general == 51; }));
  // The second pull finds nothing left to do, and the revocation with id 51 comes after the whole
  // page.
  EXPECT_EQ(handled(), range(1, 51));
}

TEST_F(EventsTest, APullSkipsALargeGapAndSurvivesAFailingHandler) {
  keep(1000);
  onEvent = [](const Json::Value& json) {
    if (json["eventSeqId"] == 1) throw std::runtime_error("mistyped");
    return TError();
  };
  EXPECT_EQ(pull().code, kOk);
  // After the first 100 events the pull jumps to the last 200, so 101 to 800 are never handled.
  // Event 1 is missing because its handler threw, yet the pull went on and stored 1000.
  EXPECT_EQ(handled(), range(2, 100) + range(801, 1000));
  EXPECT_EQ(stored().general, 1000);
}

TEST_F(EventsTest, BadPagesEndThePassAndLoseNothing) {
  keep(3);
  push(4);
  const auto page = [](const std::string& last) {
    // The text is pasted in as raw JSON, so page("4") carries a number and page("\"x\"") a string,
    // which is rejected with kErrJson.
    return R"({"code": 200, "data": {"events": [], "maxEventSeqId": 9, "lastEventSeqId": )" + last +
           "}}";
  };
  const std::pair<std::string, int> kFailures[] = {
      {R"({"code": 500})", 500}, {"not JSON", kErrJson}, {page("\"x\""), kErrJson}};
  for (const auto& [reply, code] : kFailures) {
    answerGateway(CMD_SYNC_OFFLINE_EVENT_IN_PAGE, reply);
    EXPECT_EQ(pull().code, code) << reply;
  }
  // A failed general page ends the pull before it asks for topic events.
  EXPECT_EQ(frames(CMD_SYNC_TOPIC_EVENT_IN_PAGE).size(), 0);
  EXPECT_EQ(pull().code, kOk);
  // The failures moved no position, so the next good pull still delivers 1 to 3 and skips the
  // pushed 4.
  EXPECT_THAT(handled(), ElementsAre(4, 1, 2, 3));

  // A page that does not advance is not asked for again.
  service.call("gateway.frames.clear");
  // The position is already 4 and this page ends at 4, while it claims a maximum of 9. Going on
  // until 9 is reached would repeat the same request for ever.
  answerGateway(CMD_SYNC_OFFLINE_EVENT_IN_PAGE, page("4"));
  EXPECT_EQ(pull().code, kOk);
  EXPECT_EQ(frames(CMD_SYNC_OFFLINE_EVENT_IN_PAGE).size(), 1);
}

}  // namespace
}  // namespace lvrx
