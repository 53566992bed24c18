#include <sqlite3.h>

#include <functional>

#include "chat/db/messagefixture.h"

namespace lvrx::test {
namespace {

class Effort : public MessageDbTest {
 protected:
  static inline const std::string kTopic = kMe + ":topic";

  // Adds `count` read messages to the session and as many read replies to the topic. What is
  // unread is counted by its rows; what is read is history.
  void lengthenHistory(int count) {
    MessageList messages;
    for (int i = 0; i < count; ++i) {
      messages.push_back(message(nextId(), length_));
      messages.back()->readed = true;
      messages.push_back(message(nextId(), length_, kTopic));
      messages.back()->parentMsgId = "topic";
      messages.back()->readed = true;
    }
    ASSERT_TRUE(db.saveMessageList(messages));
  }

  // The instructions that SQLite runs for `work`, which unlike a time is the same on any machine.
  int instructionsOf(const std::function<void()>& work) {
    int count = 0;
    const auto tick = [](void* counter) { return (++*static_cast<int*>(counter), 0); };
    sqlite3_progress_handler(db.getDbHandle(kMe), 1, tick, &count);
    work();
    sqlite3_progress_handler(db.getDbHandle(kMe), 0, nullptr, nullptr);
    return count;
  }

  std::string nextId() { return std::to_string(++length_); }

 private:
  int64_t length_ = 0;
};

TEST_F(Effort, DoesNotGrowWithTheHistory) {
  MessagePtr one;
  MessageList page;
  const std::pair<const char*, std::function<void()>> operations[] = {
      {"save", [&] { db.saveMessage(message(nextId())); }},
      {"page", [&] { db.getMessagePage(kSession, 0, 5, page, true, false, "", false); }},
      {"mentions", [&] { db.getMessagePage(kSession, 0, 5, page, true, false, "", true); }},
      {"replies", [&] { db.getMessagePage(kSession, 0, 5, page, true, false, "1", false); }},
      {"last mention", [&] { db.getLastMessage(kSession, one, true, "", true, true, true); }},
      {"last reply", [&] { db.getLastMessage(kSession, one, true, "1", false, false, true); }},
      {"count mentions", [&] { db.countMentionMessages(kSession); }},
      {"mark read", [&] { db.markMessagesRead(kSession, "", false); }},
      {"topic's last reply", [&] { db.refreshTopicLastMessage(kTopic); }},
      {"delete in topic", [&] { db.deleteMessage(kTopic, "2", true); }},
  };
  ASSERT_TRUE(chat().saveSessionList({session(kSession)}, false));
  lengthenHistory(10);
  std::map<std::string, int> whenShort;
  for (const auto& [name, work] : operations) whenShort[name] = instructionsOf(work);

  lengthenHistory(500);
  for (const auto& [name, work] : operations) {
    EXPECT_LE(instructionsOf(work), 2 * whenShort[name]) << name;
  }
}

}  // namespace
}  // namespace lvrx::test
