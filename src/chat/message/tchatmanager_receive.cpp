// New messages: unwrapping, storing and announcing them.
#include "chat/codec/carriedframe.h"
#include "chat/codec/receivedmessage.h"
#include "chat/db/tdbimpl.h"
#include "chat/message/chaterrors.h"
#include "chat/message/chatevents.h"
#include "chat/message/chatrequests.h"
#include "chat/message/messagestore.h"
#include "chat/message/tchatmanager.h"
#include "chat/model/seqid.h"
#include "chat/session/arrival.h"
#include "chat/session/sessionchanges.h"
#include "chat/session/tsessionmanager.h"
#include "common/ids.h"
#include "common/json.h"
#include "common/text.h"
#include "platform/freememory.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

struct Origin {
  const QZLVRXHeader& header;
};

std::ostream& operator<<(std::ostream& out, const Origin& origin) {
  return out << " packetId:" << origin.header.packetId << " sender:" << origin.header.sender;
}

// Which event brought the message: each gateway numbers its own, and a clear that comes by one
// compares numbers of its gateway alone.
void noteArrivalEvent(TMessage& message, const QZLVRXHeader& header, const Json::Value& event) {
  message.arrivalEventSeqId = readInt64(event, "eventSeqId");
  message.arrivalGateway = header.targetAddress;
}

// Storing a large message left its row's copies free with this thread, which is still to announce
// it: what they took goes back before the listeners and the index make their own copies.
void releaseAfterStoring(const TMessage& message) {
  if (message.content.size() >= platform::kLargeWork) platform::releaseOwnFreeMemory();
}

// The payload's message with what the event says about it; null when the payload is none. The
// payload is let go of as soon as it is parsed.
MessagePtr readMessage(std::shared_ptr<const std::string> payload, const Json::Value& event,
                       const QZLVRXHeader& keys, MsgType kind, bool offline) {
  const bool isLarge = payload && payload->size() >= platform::kLargeWork;
  MessagePtr message;
  const bool parsed = parseMessagePayload(std::move(payload), message).isSuccess();
  // The frame's forms are gone, and the message has yet to be stored and announced while what
  // they took would stay resident with this thread.
  if (isLarge) platform::releaseOwnFreeMemory();
  if (!parsed) return nullptr;
  message->status = SendStatus::Sent;
  message->seqId = readUInt64(event, "seqId");
  scaleSeqId(*message);
  message->timestamp = readInt64(event, "timestamp", message->timestamp);
  message->msgType = kind;
  message->senderKey = keys.senderPK;
  message->receiverKey = keys.receiverPK;
  message->isOffline = offline;
  return message;
}

// Nothing is announced: the message comes again with a fetch from the server.
TError notStored(const TMessage& message) {
  LOG_ERROR << "could not store received msgId:" << message.msgId;
  return {kErrMessageNotSaved, "fail to save message"};
}

TError unreadableMessage(const QZLVRXHeader& header) {
  LOG_ERROR << "failed to parse json: " << Origin{header};
  return {kErrJson, "onRecvOnlineNotification failed to parse message"};
}

// "message" holds the frame, or a N-group's payload; the text may be tens of megabytes.
bool carriesFrame(const Json::Value& event) {
  const Json::Value& frame = member(event, "message");
  return frame.isString() ? !readStringView(event, "message").empty() : !stringOf(frame).empty();
}

void logMessage(const TMessage& message) {
  LOG_INFO << "received msgId:" << message.msgId << " bodyType:" << toNumber(message.bodyType)
           << " msgType:" << toNumber(message.msgType) << " chatType:" << toNumber(message.chatType)
           << " from:" << message.from << " to:" << message.to;
}

// The payload of a message to a C-group, which is encrypted with the group's key.
TError openGroupFrame(IClient& client, const QZLVRXHeader& header, const Json::Value& event,
                      const std::string& sessionId, std::string& payload) {
  QZLVRXHeader carried;
  std::shared_ptr<const std::string> text;
  if (!openCarriedFrame(event, carried, text)) {
    return {kErrBadPacket, "failed to parse group message by lvrximpl"};
  }
  if (readString(event, "groupQuarid").starts_with("c.")) return {kErrGroupRefuses, ""};
  Json::Value packet;
  const TError parsed = parseJson(*text, packet);
  text.reset();
  if (!parsed.isSuccess()) {
    LOG_ERROR << "parse payload failed. packetId:" << header.packetId;
    return {kErrJson, "failed to parse group message in payload by lvrximpl"};
  }
  std::string key;
  getGroupSharedKey(client, sessionId, ChatType::Group, key);
  if (key.empty()) return {kErrGroupRefuses, ""};
  payload = group_aes_decrypt(key, readString(member(packet, "body"), "message"));
  return {};
}

}  // namespace

TError TChatManagerImpl::keepForRefetch(const TMessage& message) {
  unstored_.note(message);
  scheduleRefetch(kFirstRefetchPauseMs);
  return notStored(message);
}

TError TChatManagerImpl::onRecvNewMessage(const Header& header, const Event& event, MsgType kind,
                                          bool offline) {
  if (namesGroup(event)) {
    return onRecvGroupChatMsg(header, event, kind, offline);
  }
  LOG_INFO << "recv single chat " << (offline ? "offline" : "online") << " msg" << Origin{header};
  return carriesFrame(event) ? onRecvSingleChatMsg(header, event, kind, offline)
                             : onMessageAnnounced(header, event);
}

TError TChatManagerImpl::onRecvSingleChatMsg(const Header& header, const Event& event, MsgType kind,
                                             bool offline) {
  Header carried;
  std::shared_ptr<const std::string> payload;
  if (!openCarriedFrame(event, carried, payload)) {
    LOG_ERROR << "lvrx failed to parsePacket. msgId:" << readString(event, "msgId");
    return {kErrBadPacket, "onRecvOnlineNotification lvrx parsePacket failed"};
  }
  if (isRelayed(header)) {
    client_.handleLVRXChannelMsg(header, *payload);
    return {};
  }

  const MessagePtr message = readMessage(std::move(payload), event, carried, kind, offline);
  if (message) message->msgId = readString(event, "msgId", message->msgId);
  if (!message || message->msgId.empty()) return unreadableMessage(header);
  message->suspicious = readInt(parseJsonOrNull(header.extraData), "suspicious");
  message->sessionId = makePeerSessionId(header.receiver, message->to, message->from);
  logMessage(*message);
  if (!isGenuineSender(message->sessionId, message->from, carried.sender,
                       readString(event, "from"))) {
    LOG_ERROR << "forged sender. msgId:" << message->msgId << Origin{carried};
    return forgedSender();
  }
  // A pull replays what came before a leave, as to a device that logs in for the first time: a
  // D-group's text is heard of only while the account is in the group.
  if (offline && sessionPeer(message->sessionId).starts_with("d.") &&
      !isInDGroup(message->sessionId)) {
    LOG_INFO << "left out: not in the group. msgId:" << message->msgId;
    return {};
  }
  noteArrivalEvent(*message, header, event);
  settleArrival(*message, isOnScreen(message->sessionId));
  MessagePtr stored;
  switch (storeReceived(message, stored)) {
    case Stored::Before:
      return onRecvAgain(stored, *message, event);
    case Stored::Failed:
      return keepForRefetch(*message);
    case Stored::New:
      refetchUnstoredSoon();
      break;
  }
  if (!isListed(*message)) return {};  // Deleted before it came.
  updateContactLater(message);
  const SessionPtr session = TSessionManager::getSession(
      client_, message->sessionId, message->chatType,
      message->suspicious != 0 ? kStatusSuspicious : 0, /*create=*/true);
  if (!session) return {kErrNoSuchSession, ""};
  onIncomingMessage(client_, *session, &carried, *message, offline);
  releaseAfterStoring(*message);
  notifyNewMessage(message);
  return {};
}

// Only a notification comes this way: as an event that names it, to be fetched.
TError TChatManagerImpl::onMessageAnnounced(const Header& header, const Event& event) {
  if (!hasMember(event, "msgId")) {
    LOG_INFO << "no msgId" << Origin{header};
    return {kErrMissingMsgId, ""};
  }
  const std::string& own = header.receiver;
  const std::string from = readString(event, "from");
  const std::string peer = equalsIgnoreCase(from, own) ? readString(event, "to") : from;
  const std::string msgId = readString(event, "msgId");
  const MessagePtr stored = findStoredMessage(makeSessionId(own, peer), msgId);
  if (stored && stored->aliveStatus == AliveStatus::Deleted) return {};  // Handled before.

  MessageList fetched;
  syncMessages(peer.starts_with("d.") ? ChatType::DGroup : ChatType::Single, own, peer, {msgId},
               /*parentMsgId=*/{}, fetched);
  if (fetched.empty()) {
    LOG_ERROR << "recv msg" << Origin{header} << " but server not found that msg";
    return {kErrMessageNotFound, ""};
  }

  const MessagePtr& message = fetched.front();
  if (message->msgType != MsgType::Notification) {
    LOG_ERROR << "not suported sigle offline msg:" << message->msgId;
    return {kErrMessageNotFound, ""};
  }
  message->aliveStatus = AliveStatus::Deleted;
  message->readed |= activeSession_.is(message->sessionId) || unread::isOwn(*message);
  logMessage(*message);
  if (!db_.saveToAnnounce(message)) return notStored(*message);
  notifyNewMessage(message);
  return {};
}

TError TChatManagerImpl::onRecvGroupChatMsg(const Header& header, const Event& event, MsgType kind,
                                            bool offline) {
  LOG_INFO << "recv group chat " << (offline ? "offline" : "online") << " msg" << Origin{header};
  if (!carriesFrame(event)) {
    LOG_ERROR << "recv msg" << Origin{header} << " but no message field";
    return {kErrJson, "onRecvOnlineNotification don't have message field"};
  }
  const bool isNGroup = hasMember(event, "appQuarid");
  const std::string sessionId =
      makePeerSessionId(header.receiver, readString(event, "to"),
                        readString(event, isNGroup ? "appQuarid" : "groupQuarid"));
  if (isPersonsChat(client_, sessionId)) return forgedSender();
  // An N-group's message is its payload.
  std::string payload = isNGroup ? takeFrameText(event, "message") : std::string();
  if (!isNGroup) {
    const TError opened = openGroupFrame(client_, header, event, sessionId, payload);
    if (!opened.isSuccess()) return opened;
  }

  const MessagePtr message = readMessage(std::make_shared<const std::string>(std::move(payload)),
                                         event, header, kind, offline);
  if (!message || message->msgId.empty()) return unreadableMessage(header);
  message->sessionId = sessionId;
  // A copy of one's own message is stored read.
  message->readed = unread::isOwn(*message);
  noteArrivalEvent(*message, header, event);
  settleArrival(*message, isOnScreen(sessionId));
  logMessage(*message);
  return acceptGroupMessage(header, event, message, isNGroup ? ChatType::NGroup : ChatType::Group);
}

TError TChatManagerImpl::acceptGroupMessage(const Header& header, const Event& event,
                                            const MessagePtr& message, ChatType chatType) {
  const SessionPtr session = TSessionManager::getSession(client_, message->sessionId, chatType,
                                                         kStatusConfirmed, /*create=*/true);
  if (!session) return {kErrNoSuchSession, ""};

  const bool isNumbered =
      !hasMentions(*message) || chatType == ChatType::NGroup || numberMention(*message);
  // A mention whose number had to be guessed is shown, but not stored under that number.
  MessagePtr stored;
  Stored where = Stored::New;
  if (isNumbered) {
    where = storeReceived(message, stored);
  } else if ((stored = db_.findMessage(header.receiver, message->msgId))) {
    where = Stored::Before;
  }
  if (where == Stored::Failed) return keepForRefetch(*message);
  if (where == Stored::New) refetchUnstoredSoon();
  if (where == Stored::Before) {
    if (!isNumbered) message->seqId = stored->seqId;
    return onRecvAgain(stored, *message, event);
  }
  if (!isListed(*message)) return {};

  onIncomingMessage(client_, *session, /*carried=*/nullptr, *message, message->isOffline);
  updateAtMsgCountForMessage(*message);
  releaseAfterStoring(*message);
  notifyNewMessage(message);
  return {};
}

// A fetch stored the message as history before the event that carries `event` brought it; it is
// news after all.
void TChatManagerImpl::countLateArrival(const MessagePtr& stored, const TMessage& event) {
  const SessionPtr session = TSessionManager::findSession(stored->sessionId);
  if (!session || !stored->parentMsgId.empty()) return;
  TMessage arrival = *stored;
  arrival.readed = false;  // The fetch stored it read.
  arrival.arrivalEventSeqId = event.arrivalEventSeqId;
  arrival.arrivalGateway = event.arrivalGateway;
  if (!settleArrival(arrival, isOnScreen(arrival.sessionId))) return;
  stored->readed = false;
  stored->arrivalEventSeqId = event.arrivalEventSeqId;
  stored->arrivalGateway = event.arrivalGateway;
  // The write recounts the session.
  if (!storeColumns(stored, {MessageColumn::Readed, MessageColumn::ArrivalEventSeqId,
                             MessageColumn::ArrivalGateway})) {
    LOG_ERROR << "late arrival of " << stored->msgId << " not stored";
  }
}

bool TChatManagerImpl::isOnScreen(const std::string& sessionId) const {
  return activeSession_.is(sessionId) || activeAtSession_.is(sessionId);
}

bool TChatManagerImpl::numberMention(TMessage& message) {
  if (const std::optional<uint64_t> number = groupMentionNumber(message.sessionId, message.msgId)) {
    message.seqId = *number;
    return true;
  }
  LOG_ERROR << "failed to get msg detail from server. msgId:" << message.msgId;
  const MessagePtr last = findHighestMessage(message.sessionId, /*parentMsgId=*/{},
                                             /*mentions=*/true, /*includeNotices=*/false);
  message.seqId = toLocalSeqId((last ? toServerSeqId(seqIdOf(*last)) : 0) + 1);
  return false;
}

// An event may come twice, pushed and then pulled, and an own message comes back as an event. Both
// can only confirm the stored message: what has happened to it since must stay. Another's message
// was announced when it was stored, so only an own one is announced here, with the number and the
// time that its sender learns from the event; unless a fetch stored it first, as on another device
// of its sender, and announced it then.
TError TChatManagerImpl::onRecvAgain(const MessagePtr& stored, const TMessage& message,
                                     const Event& event) {
  if (!equalsIgnoreCase(stored->sessionId, message.sessionId) ||
      !equalsIgnoreCase(stored->from, message.from)) {
    LOG_ERROR << "msgId belongs to another message:" << message.msgId;
    return {kErrBadParameter, "msgId in use"};
  }
  const bool wasFetched = db_.takeFetchedFirst(*stored);
  if (wasFetched) countLateArrival(stored, message);
  const TMessage before = *stored;
  if (message.seqId != 0) stored->seqId = message.seqId;
  if (const int64_t time = readInt64(event, "timestamp"); time != 0) stored->timestamp = time;
  stored->status = SendStatus::Sent;
  if (stored->seqId == before.seqId && stored->timestamp == before.timestamp &&
      stored->status == before.status) {
    return {};
  }
  storeColumns(stored, {MessageColumn::SeqId, MessageColumn::Timestamp, MessageColumn::Status});
  if (!unread::isOwn(*stored) || wasFetched || stored->aliveStatus != AliveStatus::Live) return {};
  stored->isOffline = message.isOffline;
  notifyNewMessage(stored);
  return {};
}

}  // namespace lvrx
