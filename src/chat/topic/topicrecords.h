// Small steps on stored topics and replies. Commands, events and the initial sync change the same
// rows from different threads, so a row is read and written back inside one transaction.
#pragma once

#include <json/forwards.h>

#include <functional>
#include <string>
#include <vector>

#include "chat/db/withdrawalrule.h"
#include "chat/model/tmessage.h"
#include "chat/model/ttopic.h"
#include "common/terror.h"

namespace lvrx {

// False, with a log line, for an address. The sender chooses a topic's id, and the session of such
// a topic would be the chat with that address.
bool isTopicId(const std::string& id);

// Null when it is not stored.
TopicPtr findTopic(const std::string& sessionId);
MessagePtr findReply(const std::string& sessionId, const std::string& msgId);

// Success, or code 10013 when the write failed.
TError storeResult(bool stored);

// Runs `work` as one transaction of the session's account; code 10013 when it gives false.
TError inTopicTransaction(const std::string& sessionId, const std::function<bool()>& work);

// Stores what `change` makes of the topic. False when it is not stored or cannot be written.
bool changeTopic(const std::string& sessionId, const std::function<void(TTopic&)>& change);

// The stored topic, or else an empty one of that session.
TopicPtr findOrMakeTopic(const std::string& sessionId);

MessagePtr topicAsMessage(const TTopic& topic);

// Sets the title and the pinyin under which it is searched.
void setTitle(TTopic& topic, const std::string& title);

// Takes what a fetched topic and a new-topic event have in common: "title", "timestamp",
// "receivers" and "cc" of `item`, and the body of the decrypted `post`.
void readTopicPost(const Json::Value& item, const TMessage& post, TTopic& topic);

// The sequence id of a stored row that the gateway lists as `item`. A send that failed halfway has
// left it a local one, from which paging would go on in the wrong place.
int64_t settledSeqId(int64_t stored, const Json::Value& item);

// Raises a counter, stopping at the highest value: the gateway may have set it to anything.
void raiseCounter(int32_t& counter, int64_t amount = 1);

// Stores what the withdrawal `state` leaves of the stored `reply` (`applyWithdrawal`), and takes it
// off its topic's counters when it leaves them (`takeReplyOffThread`). False when a write failed.
bool withdrawReply(const MessagePtr& reply, AliveStatus state, WithdrawnBy by);

// Everybody in the topic but `author`: the receivers, the cc addresses, then the proposer.
std::vector<std::string> otherParticipants(const TTopic& topic, const std::string& author);

}  // namespace lvrx
