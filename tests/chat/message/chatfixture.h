/*
 * Gives the chat tests a client with two registered addresses and a listener that records what the
 * chat manager reports. The fixture adds the recorder before a test body runs and removes it
 * afterwards, while helpers build messages and look up the session between the two addresses.
 * Callbacks become lines of text in a set guarded by a mutex, so a test can wait for a line while
 * other threads add to it. Nobody is logged in at the start, so a test that needs a connection has
 * to log in itself.
 */
#pragma once

#include <map>
#include <mutex>

#include "chat/api/ichatlistener.h"
#include "chat/api/ichatmanager.h"
#include "chat/db/tdbimpl.h"
#include "chat/model/tsession.h"
#include "common/ids.h"
#include "common/text.h"
#include "support/liveclient.h"
#include "support/wait.h"

namespace lvrx::test {

// Notes callbacks as lines of text: the callback's name and its most telling argument.
class ChatRecorder final : public IChatListener {
 public:
  using Text = const std::string&;

  bool heard(Text line) {
    const std::lock_guard lock(mutex_);
    return lines_.contains(line);
  }
  // Now or soon.
  bool hears(Text line) {
    // The lock is taken anew for each look, so callbacks can add lines between two looks.
    return waitUntil([&] { return heard(line); });
  }

  void onSyncSessionList(const SessionList&, Text own) override { note("list " + own); }
  void onSyncSession(const SessionPtr& session) override { note("session " + session->sessionId); }
  void onSyncBatchSession(const SessionList& batch) override {
    note("batch " + std::to_string(batch.size()));
  }
  void onGroupAtMsgCountChanged(Text, int count) override {
    note("mentions " + std::to_string(count));
  }
  // Notes the first message only and needs a list that is not empty.
  void onRecvMsg(const MessageList& messages) override { note("message " + messages[0]->msgId); }
  void onMsgRevoked(Text, Text msgId) override { note("revoked " + msgId); }
  void onAccountForbidden(Text own) override { note("forbidden " + own); }

  void onSyncUnreadCount(const SessionList&) override {}
  void onSessionArchived(Text, bool) override {}
  void onDisturbed(Text, bool) override {}
  void onRecvOfflineMsgs(const MessageList&) override {}
  void onRecvMsgAck(const MessagePtr&, int) override {}
  void onMsgBurned(Text, Text) override {}
  void onMsgDeleted(Text, Text) override {}
  void onMsgSticked(const MessagePtr&, bool) override {}
  void onMsgReplyCountUpdated(const MessageList&) override {}
  void onNewContactUnread(Text) override {}

 private:
  void note(std::string line) {
    const std::lock_guard lock(mutex_);
    lines_.insert(std::move(line));
  }

  std::mutex mutex_;
  // A set keeps a repeated line once, so the recorder can show that a callback came but not how
  // often.
  std::set<std::string> lines_;
};

// The client's chat manager, with two fresh registered addresses that are not logged in.
class ChatTest : public LiveClientTest {
 protected:
  ChatTest() {
    chat.addListener(recorder);
    EXPECT_TRUE(client.registerQuarid(own).isSuccess());
    EXPECT_TRUE(client.registerQuarid(peer).isSuccess());
  }
  // The client's chat manager is not owned by this fixture, so the recorder is taken off its
  // listeners here.
  ~ChatTest() override { chat.removeListener(recorder); }

  // A new GUID in each address keeps rows stored by one test out of the way of the next.
  static std::string freshAddress() { return "u" + toLower(createGuid()) + "@one.test"; }

  // Null unless it is stored or `create` is set.
  SessionPtr sessionWith(const std::string& address, bool create = false) {
    SessionPtr session;
    chat.getSession(ChatType::Single, makeSessionId(own, address), session, create, /*status=*/0);
    return session;
  }

  MessagePtr textFrom(const std::string& from) {
    // The receiver is whichever of the two addresses did not send, so the message belongs to the
    // one session in either direction.
    auto message = std::make_shared<TMessage>(from, from == own ? peer : own, ChatType::Single,
                                              R"({"text":"hi"})");
    message->sessionId = sessionId;
    message->bodyType = BodyType::Text;
    return message;
  }

  const std::string own = freshAddress();
  const std::string peer = freshAddress();
  // Built from own and peer, and therefore declared after them.
  const std::string sessionId = makeSessionId(own, peer);
  IChatManager& chat = client.getChatManager();
  LVRXDBImpl& db = LVRXDBImpl::getInstance();
  const std::shared_ptr<ChatRecorder> recorder = std::make_shared<ChatRecorder>();
};

}  // namespace lvrx::test
