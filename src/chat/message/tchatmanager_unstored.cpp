// Received messages that could not be stored, fetched again.
#include "chat/db/tdbimpl.h"
#include "chat/message/messagestore.h"
#include "chat/message/tchatmanager.h"
#include "common/ids.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

constexpr char kRefetchTask[] = "refetch unstored messages";
// Pauses of 1, 2, 4 ... 128 s while nothing can be stored; a message stored meanwhile starts over.
constexpr int kRefetchAttempts = 8;

}  // namespace

void TChatManagerImpl::refetchUnstoredSoon() {
  if (unstored_.empty()) return;
  refetchAttempt_ = 0;
  scheduleRefetch(0);
}

void TChatManagerImpl::scheduleRefetch(int64_t delayMs) {
  refetchTimer_.cancel(kRefetchTask);
  refetchTimer_.schedule([this] { refetchUnstored(); }, delayMs, kRefetchTask);
}

void TChatManagerImpl::refetchUnstored() {
  bool storedAny = false;
  for (UnstoredMessages::Note& note : unstored_.take()) {
    if (refetch(note)) {
      storedAny = true;
    } else {
      unstored_.note(std::move(note));
    }
  }
  if (unstored_.empty()) return;
  if (storedAny) refetchAttempt_ = 0;
  const int attempt = refetchAttempt_++;
  if (attempt >= kRefetchAttempts) {
    LOG_ERROR << "received messages still not stored; a page of their chats brings them";
    return;
  }
  scheduleRefetch(kFirstRefetchPauseMs << attempt);
}

bool TChatManagerImpl::refetch(const UnstoredMessages::Note& note) {
  if (note.chatType == ChatType::Group || note.chatType == ChatType::NGroup) {
    fetchGroupMessage(note.sessionId, note.msgId);
  } else {
    MessageList fetched;
    getMsgDetailByMsgIds(sessionOwner(note.sessionId), sessionPeer(note.sessionId), {note.msgId},
                         fetched);
  }
  const MessagePtr stored = findStoredMessage(note.sessionId, note.msgId);
  if (!stored) return false;
  LOG_INFO << "stored once more msgId:" << note.msgId;
  // The fetch stored it as history, but it is news, as its event would have found it.
  TMessage arrival = *stored;
  arrival.arrivalEventSeqId = note.arrivalEventSeqId;
  arrival.arrivalGateway = note.arrivalGateway;
  if (db_.takeFetchedFirst(*stored)) countLateArrival(stored, arrival);
  return true;
}

}  // namespace lvrx
