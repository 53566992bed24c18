/*
 * Calls the listener directly and compares the JSON events it posts, in order, with the expected
 * ones; a watcher for connectivity is checked beside it. Events wait in a recorder until a test
 * takes them, which also empties it. The watcher is given its times, so no test has to wait.
 */
#include <gmock/gmock.h>

#include "adapterbiz/connectivitywatcher.h"
#include "adapterbiz/json/chatjson.h"
#include "adapterbiz/listener/cqzclientsdklistener.h"
#include "chat/model/tcontact.h"
#include "chat/model/tmessage.h"
#include "chat/model/tsession.h"
#include "recordedevents.h"
#include "support/tempdir.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::Not;

class Listener : public testing::Test {
 protected:
  // Declared before the listener, which is built from its poster and is destroyed first.
  test::RecordedEvents events_;
  CQZClientSDKListener listener_{events_.poster()};
};

TEST_F(Listener, EachEventHasItsShape) {
  const auto contact = std::make_shared<TContact>(TContact{.quarid = "bob", .myQuarid = "ann"});
  listener_.onSyncSessionList({}, "ann");
  listener_.onRecvOfflineMsgs({});
  listener_.onRecvMsgAck(nullptr, 2);
  listener_.onMsgRevoked("s", "m");
  listener_.onMsgSticked(nullptr, true);
  // Posts nothing: the answer below goes from onMsgSticked straight to onLoginResp.
  listener_.onAccountForbidden("ann");
  listener_.onLoginResp("ann", 1700000000000, {200, "fine"});
  listener_.onServerError("gateway", "packet", {500, "broken"});
  listener_.onUpdateContact(contact);
  listener_.onSyncQuaridInfo("ann", 3, SyncInfoType::Chat, {14, "dns error"});
  listener_.handleCard(nullptr);

  EXPECT_EQ(toJsonArray(events_.take()), parseJsonOrNull(R"([
    {"funcID":"onSyncSessionList", "code":-1, "desc":"seeionList is null", "myQuarid":""},
    {"funcID":"onRecvOfflineMsgs", "response":"null\n"},
    {"funcID":"onRecvMsgAck", "response":{"msgId":"null", "msgAck":2}},
    {"funcID":"onMsgRevoked", "response":{"sessionId":"s", "msgId":"m"}},
    {"funcID":"onMsgSticked", "isSticked":true},
    {"funcID":"onLoginResp", "response":{"code":200, "quarid":"ann", "lastInitialTime":1700000000000}},
    {"funcID":"onServerError", "response":{"code":500, "quarid":""}},
    {"funcID":"onContactChanged", "sessionId":"ann:bob"},
    {"funcID":"onSyncQuaridInfo", "quarid":"ann", "SyncInfoType":4, "code":14, "desc":"dns error"},
    {"card":null, "code":0, "desc":""}])"));
}

TEST_F(Listener, MessagesAndSessionsTravelAsTextsAndStayOutOfTheLog) {
  const test::TempDir logs;
  tlog::setLogPath(logs.path());
  const auto message = std::make_shared<TMessage>("ann", "bob", ChatType::Single, "a secret");
  const auto session = std::make_shared<SingleSession>();
  session->draft = "another secret";

  // The null message is passed over, so these two calls give three events: one for each message
  // and one for the session list.
  listener_.onRecvMsg({message, nullptr, message});
  listener_.onSyncUnreadCount({session});

  const std::vector<Json::Value> events = events_.take();
  ASSERT_EQ(events.size(), 3);
  EXPECT_EQ(events[1]["response"], messageToJson(*message));
  // The response is a text that has to be parsed once more, and the session within it is again a
  // text.
  EXPECT_EQ(parseJsonOrNull(events[2]["response"].asString())["sessionList"][0],
            sessionToJson(*session, {}));
  const std::string log = tlog::getLogger()->getLastThousandLine(10);
  // The id in the log shows that the message did get there; its content and the draft both hold
  // the word that must be absent.
  EXPECT_THAT(log, HasSubstr(message->msgId));
  EXPECT_THAT(log, Not(HasSubstr("secret")));
}

TEST(ConnectivityWatcher, ProbesOnceASecondAndReportsOnlyChanges) {
  bool connected = false;
  ConnectivityWatcher watcher([&] { return connected; });
  const ConnectivityWatcher::Clock::time_point start;
  EXPECT_EQ(watcher.poll(start), false);
  connected = true;
  // Exactly one second is not yet enough; the change shows a millisecond later. The last poll is
  // due but finds nothing new.
  EXPECT_EQ(watcher.poll(start + 1000ms), std::nullopt);
  EXPECT_EQ(watcher.poll(start + 1001ms), true);
  EXPECT_EQ(watcher.poll(start + 5s), std::nullopt);
}

}  // namespace
}  // namespace lvrx
