// The group operations that no command reaches, the forms with a callback, and events in parallel.
#include <future>
#include <thread>

#include "chat/api/igroupmanager.h"
#include "chat/group/grouprows.h"
#include "chat/session/tsessionmanager.h"
#include "common/jsonobject.h"
#include "common/text.h"
#include "connect/lvrxevents.h"
#include "support/liveclient.h"

namespace lvrx {
namespace {

using testing::ElementsAre;
using Texts = std::vector<std::string>;

// The list holds one member with nothing but its address set.
MemberList people(const std::string& address) {
  return {std::make_shared<Member>(Member{.memberQuarid = address})};
}

// What a callback was given. A second call fails the test, since a promise is kept only once.
template <typename Output>
class Outcome {
 public:
  // The returned function keeps a pointer to this object, so the Outcome has to stay alive until
  // the callback has run. Calling wait() before it leaves scope ensures that.
  CompletionWith<Output> callback() {
    return [this](const Output& output, const TError& result) {
      promise_.set_value({output, result.code});
    };
  }
  // Blocks until the callback has run, and can be called once per Outcome, because a promise hands
  // out its future a single time and a second get_future() throws.
  std::pair<Output, int> wait() { return promise_.get_future().get(); }

 private:
  std::promise<std::pair<Output, int>> promise_;
};

class GroupManagerTest : public test::LiveClientTest {
 protected:
  // The members declared below are already initialised when this body runs, so the domain is
  // opened at the service before the first address in it is registered.
  GroupManagerTest() {
    service.call("groups.open", jsonObject({{"domain", domain}}));
    logIn(ann);
  }

  // ASSERT macros return from this function only, so a failed login marks the test as failed but
  // does not stop its caller.
  void logIn(const std::string& address) {
    ASSERT_TRUE(client.registerQuarid(address).isSuccess());
    ASSERT_TRUE(client.login(address, /*force=*/true).isSuccess());
  }

  GroupPtr describe(const std::string& prefix) {
    return std::make_shared<TGroup>(TGroup{
        .groupQuarid = prefix + "team@" + domain, .groupName = "Team", .creatorQuarid = ann});
  }

  // Returns the group as ann, its creator, sees it. A test that acts as bob builds another
  // GroupRef from the same address. The check is an EXPECT because ASSERT cannot be used in a
  // function that returns a value.
  GroupRef create(const std::string& prefix, bool isCGroup) {
    const GroupPtr group = describe(prefix);
    EXPECT_EQ((isCGroup ? groups.registerCGroup(group) : groups.registerDGroup(group)).code, kOk);
    return {ann, group->groupQuarid};
  }

  IGroupManager& groups = client.getGroupManager();
  // Taken from the test's name, so that tests do not share groups or addresses: JoinsByBarCode
  // gets joinsbybarcode.test. It must stay declared before ann and bob, which are built from it in
  // declaration order.
  const std::string domain =
      toLower(testing::UnitTest::GetInstance()->current_test_info()->name()) + ".test";
  const std::string ann = "ann@" + domain;
  const std::string bob = "bob@" + domain;
};

TEST_F(GroupManagerTest, RegistersACGroupOnlyWithItsKey) {
  const GroupPtr asked = describe("c.");
  const GroupRef group{ann, asked->groupQuarid};
  // This canned reply reports success but carries no key, so registration must fail and leave no
  // row behind. It serves one request; the second attempt below gets the service's own answer.
  answerGateway(CMD_G_REGISTER_GROUP, R"({"code": 200})");
  EXPECT_EQ(groups.registerCGroup(asked).desc, "data is not found from response");
  EXPECT_FALSE(findGroup(group));

  ASSERT_EQ(groups.registerCGroup(asked).code, kOk);
  // The service's own record is the reference here: the key stored locally must equal the one it
  // keeps.
  const Json::Value kept = service.call("groups.get", jsonObject({{"address", group.address}}));
  const GroupPtr stored = findGroup(group);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->sharedKey, kept["sharedKey"].asString());
  EXPECT_EQ(stored->currNum, 1);
  EXPECT_EQ(kept["members"][0]["nickName"], "ann");
  EXPECT_EQ(findMember(group, ann)->amIadmin, MemberRole::Admin);
  EXPECT_EQ(TSessionManager::findSession(group.sessionId())->chatType, ChatType::CGroup);

  EXPECT_EQ(groups.inviteUsersToGroup(group.sessionId(), people(bob)).code, 10032);
  EXPECT_EQ(groups.registerCGroup(asked).code, 409);
}

TEST_F(GroupManagerTest, JoinsByBarCode) {
  logIn(bob);
  // The group is ann's, but the reference is bob's: the same address under his account, which
  // gives his own session id.
  const GroupRef scanned{bob, create("d.", false).address};
  const BarCodeInvitation barCode{ann, "Ann", 1'700'000'000'000};
  const auto scan = [&](const std::string& sessionId) {
    return groups.inviteUsersToGroupByBarCode(sessionId, barCode, people(bob));
  };

  ASSERT_EQ(scan(scanned.sessionId()).code, kOk);
  // Bob sends the frame, since he joins by himself, while the body names ann, who issued the code,
  // and repeats the code's timestamp.
  const Json::Value frame = service.call("gateway.frames", R"({"json": {"type": "A002"}})")[0];
  EXPECT_EQ(frame["sender"], bob);
  EXPECT_EQ(frame["json"]["body"]["quarid"], ann);
  EXPECT_EQ(frame["json"]["body"]["type"], 2);
  EXPECT_EQ(frame["json"]["body"]["timestamp"], barCode.timestamp);
  EXPECT_EQ(groups.isInGroup(scanned.sessionId()), ChatType::DGroup);
  EXPECT_EQ(findGroup(scanned)->currNum, 2);

  // Bob is a member by now, so a repeated scan is refused, and an address beginning with "g." is
  // refused where "d." was accepted.
  EXPECT_EQ(scan(scanned.sessionId()).desc, "all members are in group");
  EXPECT_EQ(scan(bob + ":g.other@" + domain).desc, "unsupported operation");
}

TEST_F(GroupManagerTest, AnswersThroughCallbacks) {
  const GroupRef group = create("g.", false);
  const std::string sessionId = group.sessionId();
  // With a callback the call itself returns only the immediate answer, and the list goes to the
  // callback instead of the output argument. That argument is checked after the wait, so that a
  // late write to it would show as well.
  const auto askAdmins = [&](const std::string& id, int answer) {
    Texts untouched;
    Outcome<Texts> outcome;
    EXPECT_EQ(groups.getGroupAdminsAndType(id, untouched, outcome.callback()).code, answer);
    const auto given = outcome.wait();
    EXPECT_TRUE(untouched.empty());
    return given;
  };
  EXPECT_EQ(askAdmins(sessionId, kInProgress), std::pair(Texts{ann}, kOk));
  // The .invalid domain is reserved and never resolves. The lookup error arrives through the
  // callback, after the call has already returned kInProgress.
  EXPECT_EQ(askAdmins(ann + ":g.far@nowhere.invalid", kInProgress), std::pair(Texts{}, kErrDns));
  answerGateway(CMD_DGROUP_OPERATION, R"({"code": 403})");
  EXPECT_EQ(askAdmins(sessionId, kInProgress), std::pair(Texts{}, 403));

  // Its reply handler asks twice more, and waits.
  TGroupInfo unused;
  Outcome<TGroupInfo> info;
  EXPECT_EQ(
      groups.getGroupInfoFromServer({sessionId, ChatType::NGroup}, unused, info.callback()).code,
      kInProgress);
  EXPECT_EQ(info.wait().first.groupMembers.size(), 1u);

  // A session id without a group after the colon is rejected at once. The caller learns that from
  // the return value, and the callback must not run as well.
  const auto never = [](const TError&) { ADD_FAILURE() << "a refusal is only returned"; };
  EXPECT_EQ(groups.leaveGroup(ann + ":", never).code, kErrBadParameter);
  std::promise<int> left;
  groups.leaveGroup(sessionId, [&](const TError& result) { left.set_value(result.code); });
  // Waiting here also keeps the promise alive for the callback, which holds a reference to it. The
  // group's row must be gone by the time the result is delivered.
  EXPECT_EQ(left.get_future().get(), kOk);
  EXPECT_FALSE(findGroup(group));
}

TEST_F(GroupManagerTest, FindsOutTheKindOfAnUnknownGroupOnce) {
  logIn(bob);
  // Both addresses begin with "g.", so the prefix cannot tell an NGroup from a Group, and bob is a
  // member of neither.
  const GroupRef nGroup{bob, create("g.n", false).address};
  const GroupRef cGroup{bob, create("g.c", true).address};
  EXPECT_EQ(groups.getGroupChatType(nGroup.sessionId()), ChatType::NGroup);
  EXPECT_EQ(groups.getGroupChatType(cGroup.sessionId()), ChatType::Group);

  // Forgets the frames of the first lookups, so that an empty B12A list afterwards proves that the
  // repeated question was answered without the gateway.
  service.call("gateway.frames.clear");
  EXPECT_EQ(groups.getGroupChatType(nGroup.sessionId()), ChatType::NGroup);
  EXPECT_TRUE(service.call("gateway.frames", R"({"json": {"type": "B12A"}})").empty());

  std::map<std::string, int> counts;
  ASSERT_EQ(groups.getGroupCountByChatType(ann, {"5", "4"}, counts).code, kOk);
  // Two types were asked for, but one without groups gets no entry at all rather than a zero.
  EXPECT_THAT(counts, ElementsAre(testing::Pair("5", 1)));
}

TEST_F(GroupManagerTest, CountsSimultaneousJoinsExactly) {
  constexpr int kJoins = 200;
  constexpr int kThreads = 8;
  const GroupRef group = create("g.", true);
  const auto report = [&](int eventType, int member) {
    // The packet id depends on the event type and member alone, so two threads that report the
    // same event send the same id and the second report is a duplicate.
    const std::string id = std::to_string(eventType) + "-" + std::to_string(member);
    groups.onSyncEvent({.receiver = ann},
                       jsonObject({{"eventType", eventType},
                                   {"to", ann},
                                   {"groupQuarid", group.address},
                                   {"quarid", "m" + std::to_string(member) + "@" + domain},
                                   {"xPacketId", id}}),
                       /*offline=*/false);
  };
  // Two threads report each event, while another keeps refreshing the group's row.
  const auto inParallel = [&](int eventType, int members) {
    // The workers are joined by clear() below while the refresher still runs, so refreshes overlap
    // every report. The refresher's destructor then asks it to stop and joins it before the lambda
    // returns.
    std::vector<std::jthread> threads;
    const std::jthread refresher([&](std::stop_token stop) {
      for (TGroupInfo info; !stop.stop_requested(); info = {}) {
        groups.getGroupInfoFromServer({group.sessionId()}, info);
      }
    });
    for (int thread = 0; thread < kThreads; ++thread) {
      threads.emplace_back([&, thread] {
        // Threads 0 and 1 both take members 0, 4, 8 and so on, threads 2 and 3 take 1, 5, 9, and
        // in this way each member is covered by exactly two threads.
        for (int member = thread / 2; member < members; member += kThreads / 2) {
          report(eventType, member);
        }
      });
    }
    threads.clear();
  };

  inParallel(LVRX_EVENT_NEW_MEMBER_JOIN_GROUP, kJoins);
  // Ann and 200 joined members make 201, although 400 reports came in. Counting a duplicate or
  // losing an update to another thread would change the total.
  EXPECT_EQ(findGroup(group)->currNum, 1 + kJoins);
  inParallel(LVRX_EVENT_MEMBERS_ARE_KICKED_OUT_OF_THE_GROUP, kJoins / 4);
  // Members 0 to 49 are removed, which leaves 201 - 50 = 151.
  EXPECT_EQ(findGroup(group)->currNum, 1 + kJoins - kJoins / 4);
}

}  // namespace
}  // namespace lvrx
