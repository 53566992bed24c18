// Announcing what an earlier process stored and never handed to the app.
#include <chrono>
#include <utility>

#include "chat/api/itopicmanager.h"
#include "chat/db/tdbimpl.h"
#include "chat/message/messagestore.h"
#include "chat/message/tchatmanager.h"
#include "common/ids.h"
#include "common/task/trace.h"
#include "common/text.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

constexpr int kNotesPerRead = 256;
// A batch holds at most this many messages, and stops growing once their contents reach the
// bytes, so that it weighs about as much as a few pushed messages.
constexpr size_t kBatchMessages = 200;
constexpr size_t kBatchBytes = size_t{4} << 20;
// How often a wait for the app looks whether the process is ending.
constexpr std::chrono::seconds kStopCheck{1};

}  // namespace

void TChatManagerImpl::announceLeftOver(const std::string& quarid) {
  {
    const std::scoped_lock lock(leftOverMutex_);
    if (!leftOverAnnounced_.insert(quarid).second) return;
  }
  // Taken before the account connects: what this process notes later is its own to announce.
  const int64_t upTo = db_.lastUnannounced(quarid);
  if (upTo == 0) return;
  leftOverQueue_.addTask(
      trace_task([this, quarid, upTo] { announceLeftOverInBatches(quarid, upTo); }));
}

void TChatManagerImpl::announceLeftOverInBatches(const std::string& quarid, int64_t upTo) {
  MessageList batch;
  size_t bytes = 0;
  // Each batch is posted once it is full, and the next waits until the app has had it.
  const auto flush = [&] {
    if (batch.empty()) return true;
    const std::string last = batch.back()->msgId;
    listeners_.post (&IChatListener::onRecvOfflineMsgs)(std::exchange(batch, {}));
    bytes = 0;
    return waitUntilHad(quarid, last);
  };
  int64_t after = 0;
  for (std::vector<NotedMessage> notes;
       !(notes = db_.unannouncedAfter(quarid, after, upTo, kNotesPerRead)).empty();) {
    after = notes.back().number;
    std::vector<std::string> gone;  // Noted, but no longer listed or never stored.
    for (const NotedMessage& note : notes) {
      MessagePtr message = leftOverRecord(note);
      if (!message || !isListed(*message)) {
        gone.push_back(note.msgId);
        continue;
      }
      bytes += message->content.size();
      batch.push_back(std::move(message));
      if ((batch.size() >= kBatchMessages || bytes >= kBatchBytes) && !flush()) return;
    }
    // What is gone stays noted for the next login when the delete cannot be written.
    if (!db_.forgetUnannounced(quarid, gone)) LOG_ERROR << "could not forget notes of gone records";
  }
  flush();
}

// A topic's note names the topic itself, whose row is no message.
MessagePtr TChatManagerImpl::leftOverRecord(const NotedMessage& note) {
  if (MessagePtr message = findStoredMessage(note.sessionId, note.msgId)) return message;
  MessagePtr topic;
  if (!equalsIgnoreCase(sessionPeer(note.sessionId), note.msgId) ||
      !client_.getTopicManager().getTopicMessage(note.sessionId, topic).isSuccess()) {
    return nullptr;
  }
  return topic;
}

bool TChatManagerImpl::waitUntilHad(const std::string& quarid, const std::string& msgId) {
  // Without a listener nothing would ever be had.
  if (listeners_.snapshot().empty()) return false;
  while (!db_.waitUntilForgotten(quarid, msgId, kStopCheck)) {
    if (stopping_) return false;
  }
  return true;
}

}  // namespace lvrx
