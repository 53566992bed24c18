// Steps on stored messages that the chat manager's operations share.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "chat/db/messagecolumn.h"
#include "chat/model/tmessage.h"

namespace lvrx {

// Whether the message shows in its session, if only as revoked or burned.
inline bool isListed(const TMessage& message) { return message.aliveStatus <= AliveStatus::Burned; }

// Whether a single-chat message is a signal to its receiver: the sender keeps no copy at the
// gateway, and neither side lists it.
inline bool isForReceiverOnly(const TMessage& message) {
  return message.msgType >= MsgType::Notification;
}

inline bool hasMentions(const TMessage& message) { return !message.atQuarids.empty(); }

// The record's number is unsigned, but rows are ordered and compared with a sign.
inline int64_t seqIdOf(const TMessage& message) { return static_cast<int64_t>(message.seqId); }

// Turns the server's number, which the parsers leave in the record, into the stored one.
void scaleSeqId(TMessage& message);

// Null also when the id belongs to a message of another session.
MessagePtr findStoredMessage(const std::string& sessionId, const std::string& msgId);

// The highest-numbered row of a view, in any state; null when the view is empty.
MessagePtr findHighestMessage(const std::string& sessionId, const std::string& parentMsgId,
                              bool mentions, bool includeNotices);

// The number that places a local message behind `previous`, which may be null. It is never one of
// the server's.
int64_t localSeqIdAfter(const MessagePtr& previous);

// The same behind everything in the message's view.
int64_t nextLocalSeqId(const TMessage& message);

// Writes only these columns, so that what an event changed meanwhile stays, and refreshes the
// session's last message.
bool storeColumns(const MessagePtr& message, const std::set<MessageColumn>& columns);

// Stores messages of one account that parseMessage read from the server's lists. A row that was
// written since then keeps what happened to it: it takes only the number and the send status,
// unless the server takes the message back. A top-level message without a row is stored read. When
// all was written, `fresh` (if given) gets the listed messages that had no row before: this call
// stored them first, noted as unannounced and as fetched first (so that their arrival counts).
bool storeFetched(const MessageList& messages, MessageList* fresh = nullptr);

// Where a received message ended up. Looking for the row and writing it are one step, so that of a
// push, a pull and a page that bring the same message only one finds it new. A new one is noted
// as unannounced.
enum class Stored { New, Before, Failed };
// `row` is the stored record when the message was there before.
Stored storeReceived(const MessagePtr& message, MessagePtr& row);

// Counts a sent reply at its parent, unless it is the last one counted. False when the parent is
// not stored or could not be written.
bool countReplyAtParent(const TMessage& reply);

// Drops null records and sorts by number, then by time.
void sortMessagesBySeqId(MessageList& messages);

// A notice made on this device, now. The user interface translates `textKey`.
MessagePtr makeNotice(const std::string& sessionId, const std::string& from, const std::string& to,
                      ChatType chatType, const std::string& textKey);

}  // namespace lvrx
