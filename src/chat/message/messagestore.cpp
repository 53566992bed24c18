#include "chat/message/messagestore.h"

#include <algorithm>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "chat/codec/richtext.h"
#include "chat/db/tdbimpl.h"
#include "chat/db/withdrawalrule.h"
#include "chat/model/seqid.h"
#include "common/clock.h"
#include "common/ids.h"
#include "common/text.h"

namespace lvrx {
namespace {

// A fetched copy may have been read from the row before a change that the row now holds, so the row
// takes only the number, the send status and a withdrawal that the server reports, as the rule
// says.
MessagePtr mergeWithRow(const MessagePtr& fetched) {
  const MessagePtr row = findStoredMessage(fetched->sessionId, fetched->msgId);
  if (!row) return fetched;
  row->seqId = fetched->seqId;
  if (fetched->status == SendStatus::Sent) row->status = SendStatus::Sent;
  const AliveStatus state = fetched->aliveStatus;
  const bool nowRevoked = state == AliveStatus::Revoked && row->aliveStatus == AliveStatus::Live;
  // A revoke or a burn reaches a message in the trash too, which stays there until it is restored.
  if (staysInTrash(*row, state) &&
      !LVRXDBImpl::getInstance().withdrawInTrash(row->sessionId, row->msgId, state)) {
    return row;
  }
  if (applyWithdrawal(*row, state) && nowRevoked) row->from = fetched->from;  // Who revoked it.
  return row;
}

// Of the history that a fetch stored, what its session's count holds is unread: of what it stored
// first (`added`), and of what came back (in `sessionIds`), which is not announced again.
void markWhatTheCountHolds(LVRXDBImpl& db, const MessageList& added,
                           std::set<std::string> sessionIds) {
  for (const MessagePtr& message : added) {
    if (message->parentMsgId.empty()) sessionIds.insert(message->sessionId);
  }
  std::set<std::string> unread;
  for (const std::string& sessionId : sessionIds) {
    for (std::string& msgId : db.countHistoryInCount(sessionId)) unread.insert(std::move(msgId));
  }
  for (const MessagePtr& message : added) {
    if (unread.contains(message->msgId)) message->readed = false;
  }
}

}  // namespace

void scaleSeqId(TMessage& message) { message.seqId = toLocalSeqId(seqIdOf(message)); }

MessagePtr findStoredMessage(const std::string& sessionId, const std::string& msgId) {
  const MessagePtr message = LVRXDBImpl::getInstance().getMessage(sessionId, msgId);
  return message && equalsIgnoreCase(message->sessionId, sessionId) ? message : nullptr;
}

MessagePtr findHighestMessage(const std::string& sessionId, const std::string& parentMsgId,
                              bool mentions, bool includeNotices) {
  MessagePtr message;
  LVRXDBImpl::getInstance().getLastMessage(sessionId, message, /*includeAll=*/true, parentMsgId,
                                           /*bySeqId=*/true, mentions, includeNotices);
  return message;
}

int64_t localSeqIdAfter(const MessagePtr& previous) {
  if (!previous) return 1;
  const auto next = static_cast<int64_t>(previous->seqId + 1);
  return isLocalSeqId(next) ? next : next - 1;
}

int64_t nextLocalSeqId(const TMessage& message) {
  return localSeqIdAfter(findHighestMessage(message.sessionId, message.parentMsgId,
                                            hasMentions(message), /*includeNotices=*/true));
}

bool storeColumns(const MessagePtr& message, const std::set<MessageColumn>& columns) {
  LVRXDBImpl& db = LVRXDBImpl::getInstance();
  const std::string own = sessionOwner(message->sessionId);
  return db.inTransaction(own, [&] {
    if (!db.updateMessageColumns(message, columns)) return false;
    db.getChatDb(own)->refreshSessionLastMsg(message->sessionId);
    return true;
  });
}

bool storeFetched(const MessageList& messages, MessageList* fresh) {
  if (messages.empty()) return true;
  LVRXDBImpl& db = LVRXDBImpl::getInstance();
  const std::string own = sessionOwner(messages.front()->sessionId);
  TChatDb* const chatDb = db.getChatDb(own);
  if (!chatDb) return false;
  const auto guard = chatDb->lock();
  MessageList added;
  std::set<std::string> cameBack;
  // By view: session, parent and whether it mentions.
  std::map<std::tuple<std::string, std::string, bool>, int64_t> announcedUpTo;
  const auto announcedBefore = [&](const TMessage& message) {
    const auto [known, isNew] = announcedUpTo.try_emplace(
        std::tuple(message.sessionId, message.parentMsgId, hasMentions(message)));
    if (isNew) known->second = db.announcedUpTo(message);
    return !isLocalSeqId(seqIdOf(message)) && seqIdOf(message) <= known->second;
  };
  // One step: a remembered withdrawal is taken only with the row that it leaves its mark on, and
  // the notes with the rows, so that a push of one of them that comes right after finds its note,
  // and counts it.
  const bool stored = db.inTransaction(own, [&] {
    MessageList rows;
    for (const MessagePtr& message : messages) {
      rows.push_back(mergeWithRow(message));
      if (rows.back() != message) continue;
      if (db.takeWithdrawal(*message) == LVRXDBImpl::Withdrawal::Failed) return false;
      // History: what is news arrives as a push or a pull as well, and counts as unread there. A
      // thread's replies keep their marks, since a fetched parent counts them all as unread.
      if (message->parentMsgId.empty()) message->readed = true;
      // What came back after its rows were removed, as after a leave, was announced then.
      if (!isListed(*message)) continue;
      if (announcedBefore(*message)) {
        if (message->parentMsgId.empty()) cameBack.insert(message->sessionId);
        continue;
      }
      if (fresh && !db.noteUnannounced(*message)) return false;
      added.push_back(message);
    }
    return db.saveMessageList(rows) && (!fresh || added.empty() || db.noteFetchedFirst(added));
  });
  if (!stored) return false;
  markWhatTheCountHolds(db, added, std::move(cameBack));
  if (fresh) fresh->insert(fresh->end(), added.begin(), added.end());
  return true;
}

Stored storeReceived(const MessagePtr& message, MessagePtr& row) {
  LVRXDBImpl& db = LVRXDBImpl::getInstance();
  const std::string own = sessionOwner(message->sessionId);
  TChatDb* const chatDb = db.getChatDb(own);
  if (!chatDb) return Stored::Failed;
  const auto guard = chatDb->lock();
  row = db.findMessage(own, message->msgId);
  if (row) return Stored::Before;
  return db.saveToAnnounce(message) ? Stored::New : Stored::Failed;
}

bool countReplyAtParent(const TMessage& reply) {
  LVRXDBImpl& db = LVRXDBImpl::getInstance();
  return db.inTransaction(sessionOwner(reply.sessionId), [&] {
    const MessagePtr parent = findStoredMessage(reply.sessionId, reply.parentMsgId);
    if (!parent) return false;
    if (parent->lastReplyMsgId != reply.msgId) ++parent->replyCount;
    parent->lastReplyMsgId = reply.msgId;
    parent->lastReplyMsgTime = reply.timestamp;
    return db.updateMessageColumns(parent,
                                   {MessageColumn::ReplyCount, MessageColumn::LastReplyMsgId,
                                    MessageColumn::LastReplyMsgTime});
  });
}

void sortMessagesBySeqId(MessageList& messages) {
  std::erase(messages, nullptr);
  std::ranges::stable_sort(messages, {}, [](const MessagePtr& message) {
    return std::pair(seqIdOf(*message), message->timestamp);
  });
}

MessagePtr makeNotice(const std::string& sessionId, const std::string& from, const std::string& to,
                      ChatType chatType, const std::string& textKey) {
  constexpr int kPlainText = 0;
  Json::Value content;
  content["type"] = toNumber(BodyType::Notice);
  appendRichTextItem(textKey, kPlainText, /*isLocal=*/true, content["attributedText"]);

  auto notice = std::make_shared<TMessage>(from, to, chatType, writeCompactJson(content));
  notice->sessionId = sessionId;
  notice->msgType = MsgType::Notification;
  notice->bodyType = BodyType::Notice;
  notice->timestamp = nowMillis();
  notice->status = SendStatus::Sent;
  return notice;
}

}  // namespace lvrx
