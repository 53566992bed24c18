/*
 * Turns a message item from the server into a TMessage, or reports that the message is already
 * stored. identify() runs first: it looks up the row, applies the item's state to it and makes
 * sure that there is a record to fill. If the row has nothing more to gain, the work ends there;
 * otherwise an ItemReader reads a new message in full or completes a stored one. A reader serves
 * one item, and its steps hand data on through the frame, the payload and the message, so their
 * order matters. kAlreadyStored comes back as an error code but is an ordinary outcome, with the
 * stored record in `message`.
 */
#include "chat/codec/receivedmessage.h"

#include <optional>

#include "chat/codec/eventclass.h"
#include "chat/db/tdbimpl.h"
#include "chat/db/withdrawalrule.h"
#include "chat/ftsdb/shortenedjson.h"
#include "chat/model/leadingpart.h"
#include "chat/model/tmessage.h"
#include "common/encoding.h"
#include "common/ids.h"
#include "common/json.h"
#include "common/text.h"
#include "connect/tlinkmanager.h"
#include "tlog/log.h"

namespace lvrx {
namespace {

constexpr int kEventTypeWhenMissing = 100;

// Reads which message the item is and in what state. True when it is stored: `message` is then
// that record, as the item's withdrawal leaves it. One in the trash has that withdrawal for its
// state while it still changes the row, since the trash's state would hide it from the merge.
bool identify(const std::string& sessionId, const Json::Value& item, MessagePtr& message) {
  const std::string msgId = readString(item, "msgId");
  const AliveStatus state{readInt(item, "status")};
  MessagePtr stored = LVRXDBImpl::getInstance().getMessage(sessionId, msgId);
  // Senders choose their ids, so a row of another session is none of this item's business.
  const bool isStored = stored && equalsIgnoreCase(stored->sessionId, sessionId);

  if (isStored) {
    // The caller's pointer now leads to the stored record; an object that it passed in is left
    // untouched.
    message = std::move(stored);
    // This and inTrash must be worked out before applyWithdrawal(), which may change the status
    // that both depend on.
    const bool nowRevoked =
        state == AliveStatus::Revoked && message->aliveStatus == AliveStatus::Live;
    const bool inTrash = staysInTrash(*message, state);
    if (applyWithdrawal(*message, state)) {
      // A live row whose item says Revoked takes the item's "author" as its sender, or keeps its
      // old one when the item names none.
      if (nowRevoked) message->from = readString(item, "author", message->from);
      if (inTrash) message->aliveStatus = state;
    }
  } else {
    // An object from the caller is reused as it is, so fields that no later step sets keep their
    // old values.
    if (!message) message = std::make_shared<TMessage>();
    message->msgId = msgId;
    message->sessionId = sessionId;
    message->aliveStatus = state;
  }
  // Taken from the item in both cases, so a stored record also carries the number that the server
  // lists now.
  message->seqId = readUInt64(item, "seqId");
  return isStored;
}

// Only a live single-chat message has more to gain from an item once it is stored.
bool isSettled(const TMessage& stored, ChatType chatType) {
  return chatType != ChatType::Single || stored.aliveStatus != AliveStatus::Live;
}

void readOutline(const Json::Value& item, ChatType chatType, TMessage& message) {
  const bool relayed = chatType == ChatType::Single && !readString(item, "author").empty();
  // A single-chat item with an author is recorded as DGroup. Only the message changes: the
  // reader's own chatType_ stays Single and goes on steering how the item is opened and checked.
  message.chatType = relayed ? ChatType::DGroup : chatType;
  message.msgType = MsgType{readInt(item, "type")};
  message.timestamp = readInt64(item, "timestamp");
  message.status = SendStatus::Sent;
  message.nickName = readString(item, "nickName");
}

// Fills an identified message from its item.
class ItemReader {
 public:
  // Client, item and message are held by reference and must outlive the reader.
  ItemReader(IClient& client, const Json::Value& item, ChatType chatType, TMessage& message)
      : client_(client), item_(item), chatType_(chatType), message_(message) {}

  TError readNew(const std::string& sharedKey) {
    // Only a live item is opened. In any other state the frame stays unread and the content stays
    // as it was.
    if (message_.aliveStatus == AliveStatus::Live) {
      if (TError error = unwrap(sharedKey); !error.isSuccess()) return error;
      message_.content = std::move(payload_);
    }
    // Has to come before the tests below, which use the msgType it sets. For an ordinary message,
    // take() later replaces the type and the nickname with those of the payload.
    readOutline(item_, chatType_, message_);
    // A revoked message needs no payload: it becomes a notice made from the item alone.
    if (message_.msgType != MsgType::Notification && message_.aliveStatus == AliveStatus::Revoked) {
      makeRevokeNotice();
      return {};
    }
    const bool isNotification = message_.msgType == MsgType::Notification;
    if (TError error = isNotification ? readNotification() : readPayload(); !error.isSuccess()) {
      return error;
    }
    // A message that comes withdrawn has what the withdrawal leaves of it.
    applyWithdrawal(message_, message_.aliveStatus);
    // A failed decryption is reported only now, after the record has been filled, so the caller
    // gets the error together with a usable id, state and outline.
    return undecrypted_ ? TError(kErrGroupDecryption, "decrypt group msg failed, ret:") : TError();
  }

  // Adds what a row does not hold.
  TError completeStored(FromStoredFrame fromStored) {
    // The header alone gives the suspicious mark and the keys without opening the payload. The
    // full path gets them too, through openFrame(), and adds isEmail.
    if (fromStored == FromStoredFrame::HeaderOnly) {
      std::string converted;
      if (!TLinkManager::parseEncodedPacketHeader(carriedView(converted), frame_)) {
        return {kErrBadPacket, "stored message's frame unreadable"};
      }
      takeFrameHeader();
      return {kAlreadyStored, ""};
    }
    if (TError error = openFrame(); !error.isSuccess()) return error;
    // Its texts are not needed, and can be tens of megabytes.
    const std::optional<std::string> shortened = shortenLongTexts(payload_, kLeadingTextBytes);
    // No shortened text means that payload_ itself is parsed; choosing by reference avoids a copy
    // of it.
    message_.isEmail = readBool(parseJsonOrNull(shortened ? *shortened : payload_), "isEmail");
    return {kAlreadyStored, ""};
  }

 private:
  bool isSealedForOwner() const {
    return chatType_ == ChatType::Single || chatType_ == ChatType::DGroup;
  }

  // The order of the keys is their order of preference, and an empty text counts as missing.
  std::string firstOf(std::initializer_list<std::string_view> keys) const {
    for (const std::string_view key : keys) {
      if (std::string text = readString(item_, key); !text.empty()) return text;
    }
    return {};
  }

  std::string carried() const { return firstOf({"message", "msg"}); }

  TError unwrap(const std::string& sharedKey) {
    // An N-group item has no frame: its text is taken as it stands, and readPayload() finds out
    // whether it still needs decrypting.
    if (chatType_ == ChatType::NGroup) {
      payload_ = carried();
      return {};
    }
    // Relies on the order of the ChatType values from Single to CGroup. After the frame, Single
    // and DGroup are done, while the others go on to the group packet inside it.
    if (chatType_ >= ChatType::Single && chatType_ <= ChatType::CGroup) {
      if (TError error = openFrame(); !error.isSuccess()) return error;
    }
    return isSealedForOwner() ? TError() : openGroupPacket(sharedKey);
  }

  // carried() without a copy where it is a text: the frame can be tens of megabytes.
  std::string_view carriedView(std::string& converted) const {
    // The view points either into the item or, for a value that had to be converted to text, into
    // `converted`. The caller must keep that string alive as long as it uses the view.
    for (const char* key : {"message", "msg"}) {
      if (const std::string_view text = readStringView(item_, key); !text.empty()) return text;
      if (converted = readString(item_, key); !converted.empty()) return converted;
    }
    return {};
  }

  TError openFrame() {
    std::string converted;
    // parsePacket() takes decoded bytes, whereas the header-only path passes the encoded text on
    // as it is.
    if (!TLinkManager::parsePacket(base64UrlDecode(carriedView(converted)), frame_, payload_)) {
      return {kErrBadPacket, "onRecvOnlineNotification lvrx parsePacket failed:"};
    }
    takeFrameHeader();
    return {};
  }

  void takeFrameHeader() {
    message_.suspicious = readInt(parseJsonOrNull(frame_.extraData), "suspicious");
    if (isSealedForOwner()) {
      message_.senderKey = frame_.senderPK;
      message_.receiverKey = frame_.receiverPK;
    }
  }

  // A packet that holds nothing decryptable stays the payload, and reads as an empty message.
  TError openGroupPacket(std::string key) {
    const Json::Value packet = parseJsonOrNull(payload_);
    if (packet.isNull()) return {kErrJson, "failed to parse group msg json payload"};
    const std::string ciphertext = readString(member(packet, "body"), "message");
    if (ciphertext.empty()) return {};
    // The caller's key is used when there is one, which spares a lookup for each message. A key
    // fetched here stays in the local copy and is not handed back.
    if (key.empty() &&
        !getGroupSharedKey(client_, message_.sessionId, chatType_, key).isSuccess()) {
      return {kErrGroupDecryption, ""};
    }
    std::string plain = group_aes_decrypt(key, ciphertext);
    // An empty result counts as a failure. The payload then stays the undecrypted packet, reading
    // goes on, and readNew() returns the error at its end.
    undecrypted_ = plain.empty();
    if (!undecrypted_) payload_ = std::move(plain);
    return {};
  }

  TError readNotification() {
    // The parties come from the item, as the content is a notice and not a message payload.
    message_.from = readString(item_, "from");
    message_.to = readString(item_, "to");
    Json::Value notice;
    if (TError error = parseJson(message_.content, notice); !error.isSuccess()) return error;
    const int eventType = readInt(notice, "eventType", kEventTypeWhenMissing);
    if (isGroupEvent(eventType)) message_.chatType = ChatType::Group;
    // Tested second, so Topic wins should an event type belong to both classes.
    if (isTopicEvent(eventType)) message_.chatType = ChatType::Topic;
    return {};
  }

  void makeRevokeNotice() {
    message_.bodyType = BodyType::Notice;
    // The first key with a text names the sender; the notice is addressed to the session's owner.
    message_.from = firstOf({"author", "sender", "from", "quarid"});
    message_.to = sessionOwner(message_.sessionId);
  }

  TError readPayload() {
    MessagePtr sent;
    if (!parseMessagePayload(message_.content, sent).isSuccess()) {
      LOG_ERROR << "fail to parse msg: " << message_.msgId << " length:" << message_.content.size();
      // For an N-group, content that does not parse is taken to be encrypted and gets a second
      // try. For other chats it is an error.
      return chatType_ == ChatType::NGroup ? readEncryptedPayload() : TError(kErrJson, "");
    }
    // Must stand before take(), so that the sender a forged payload claims is not copied into the
    // message.
    if (isSealedForOwner() && !isGenuine(*sent)) {
      LOG_ERROR << "forged sender in msg: " << message_.msgId << " sender:" << frame_.sender;
      return {kErrJson, ""};
    }
    take(*sent);
    return {};
  }

  TError readEncryptedPayload() {
    std::string key;
    // The outcome is not looked at, because the empty key below already tells of a failure.
    getGroupSharedKey(client_, message_.sessionId, chatType_, key);
    if (key.empty()) return {kErrGroupRefuses, ""};
    message_.content = group_aes_decrypt(key, message_.content);
    if (MessagePtr sent; parseMessagePayload(message_.content, sent).isSuccess()) {
      take(*sent);
    } else {
      // Text that still is no payload does not fail the item. The message keeps what the
      // decryption gave, with its body type unset and its sender taken from the item.
      message_.bodyType = BodyType::Unset;
      message_.from = readString(item_, "quarid");
      message_.to = sessionOwner(message_.sessionId);
    }
    return {};
  }

  // Judged in the session that the payload claims, as a pushed message is.
  bool isGenuine(const TMessage& sent) const {
    const std::string& listed = message_.sessionId;
    // For a peer such as "d.x" the listed session itself is used; for others the session is made
    // from the payload's own "to" and "from".
    const std::string claimed = sessionPeer(listed).starts_with("d.")
                                    ? listed
                                    : makePeerSessionId(sessionOwner(listed), sent.to, sent.from);
    return isGenuineSender(claimed, sent.from, frame_.sender, readString(item_, "from"));
  }

  void take(const TMessage& sent) {
    message_.content = sent.content;
    message_.bodyType = sent.bodyType;
    message_.atQuarids = sent.atQuarids;
    message_.nickName = sent.nickName;
    message_.from = sent.from;
    message_.to = sent.to;
    message_.isEmail = sent.isEmail;
    message_.parentMsgId = sent.parentMsgId;
    message_.msgType = sent.msgType;
    message_.lastSyncTimestamp = sent.lastSyncTimestamp;
    // The server's time wins: with 1700 in the item and 1600 in the payload, 1700 stays, and 1600
    // is used only when the item has 0.
    if (message_.timestamp == 0) message_.timestamp = sent.timestamp;
    // A reply ends here; the counters below are read for top-level messages only.
    if (!message_.parentMsgId.empty()) return;
    message_.lastReplyMsgId = readString(item_, "lastReplyMsgId");
    message_.replyCount = readInt(item_, "replyCount");
    message_.lastReplyMsgTime = readInt64(item_, "lastReplyMsgTime");
  }

  IClient& client_;
  const Json::Value& item_;
  const ChatType chatType_;
  TMessage& message_;
  QZLVRXHeader frame_;
  std::string payload_;
  bool undecrypted_ = false;
};

}  // namespace

TError parseMessage(IClient& client, const std::string& own, const std::string& peer,
                    const Json::Value& item, MessagePtr& message, ChatType chatType,
                    const std::string& sharedKey, FromStoredFrame fromStored) {
  // Must run first, as it leaves `message` non-null for the reader, which takes it by reference.
  const bool isStored = identify(makeSessionId(own, peer), item, message);
  if (isStored && isSettled(*message, chatType)) return {kAlreadyStored, ""};
  ItemReader reader(client, item, chatType, *message);
  return isStored ? reader.completeStored(fromStored) : reader.readNew(sharedKey);
}

TError parseMessageOutline(const std::string& sessionId, const Json::Value& item,
                           MessagePtr& message, ChatType chatType) {
  // Clears the caller's pointer, so that identify() makes a new record and does not write into an
  // older one.
  message.reset();
  // A live stored single-chat message is not settled: its outline is read again from the item onto
  // the stored record, and the call succeeds.
  if (identify(sessionId, item, message) && isSettled(*message, chatType)) {
    return {kAlreadyStored, ""};
  }
  readOutline(item, chatType, *message);
  return {};
}

}  // namespace lvrx
