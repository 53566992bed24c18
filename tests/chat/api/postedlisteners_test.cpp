/*
 * Posts listener notifications as tasks to a host that merely stores them, so the test chooses
 * when and in what order they run. The first test changes the listeners and arguments between
 * posting and running, and the second runs the tasks newest first to check the order of delivery.
 */
#include "chat/api/postedlisteners.h"

#include <gmock/gmock.h>

#include "chat/api/icontactlistener.h"

namespace lvrx {
namespace {

using std::chrono::milliseconds;

// Keeps the callback tasks, so that the test decides when they run.
struct QueueingHost : IRequestHost {
  void postCallbackTask(std::function<void()> task) override { tasks.push_back(std::move(task)); }

  std::string getQuaridServiceUrl(const std::string&, const std::string&, bool) override {
    return {};
  }
  std::string getCachedQuaridServiceUrl(const std::string&, const std::string&) override {
    return {};
  }
  std::string getRequestWaitKey(QZLVRXHeader&) override { return {}; }
  void trackRequest(const std::string&, bool) override {}
  TError waitForResponse(const std::string&, std::string&, milliseconds) override { return {}; }
  TError addResponseCallback(const std::string&, milliseconds, ReplyHandler) override { return {}; }
  milliseconds getDefaultTimeout() const override { return {}; }
  void postTask(std::function<void()>) override {}

  std::vector<std::function<void()>> tasks;
};

struct Recorder : IContactListener {
  void onContactChanged(const std::string& sessionId) override { heard.push_back(sessionId); }
  void onAddrGroupUpdated(const ContactList&) override {}

  std::vector<std::string> heard;
};

TEST(PostedListeners, ANotificationKeepsItsArgumentsAndTheListenersOfItsMoment) {
  QueueingHost host;
  const auto early = std::make_shared<Recorder>();
  const auto late = std::make_shared<Recorder>();
  {
    // The block destroys the listener list before a task runs, so a posted task must own what it
    // needs.
    PostedListeners<IContactListener> listeners(host);
    listeners.add(early);
    std::string sessionId = "ann@one.test:bob@one.test";
    listeners.post (&IContactListener::onContactChanged)(sessionId);
    // Clearing the string shows that the task holds its own copy and no reference to the caller's.
    sessionId.clear();
    listeners.remove(early);
    listeners.add(late);
  }
  // Posting alone calls nobody; delivery waits for the task.
  EXPECT_TRUE(early->heard.empty());

  for (const auto& task : host.tasks) task();
  EXPECT_THAT(early->heard, ::testing::ElementsAre("ann@one.test:bob@one.test"));
  EXPECT_TRUE(late->heard.empty());
}

TEST(PostedListeners, KeepTheirOrderWhicheverWorkerIsFirst) {
  QueueingHost host;
  const auto recorder = std::make_shared<Recorder>();
  PostedListeners<IContactListener> listeners(host);
  listeners.add(recorder);
  // The returned callable is kept and used for three notifications.
  const auto post = listeners.post(&IContactListener::onContactChanged);
  const auto runNewestFirst = [&] {
    for (; !host.tasks.empty(); host.tasks.pop_back()) host.tasks.back()();
  };

  post("1");
  post("2");
  // A notification posted aside is not bound to the order of the others, so its task, the newest,
  // delivers at once.
  listeners.postAside (&IContactListener::onContactChanged)("aside");
  runNewestFirst();
  post("3");
  runNewestFirst();
  // "2" was queued after "1", yet running the newest task first must still deliver "1" before "2".
  // "3" is posted once the queue has been emptied, which shows that delivery starts again.
  EXPECT_THAT(recorder->heard, ::testing::ElementsAre("aside", "1", "2", "3"));
}

}  // namespace
}  // namespace lvrx
