#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "chat/db/tdbaccess.h"
#include "chat/model/enums.h"
#include "chat/model/fwd.h"

namespace lvrx {

class TChatDb;

// The topic's `unreadReplyCount`: its replies that count (`unread::counts`) and the part of the
// server's count that the topic list took and that the stored replies do not stand for. The one
// writer of that count; every write of the topic or of its replies runs it in its transaction.
bool recountTopic(TChatDb& db, std::string_view sessionId);

// An account's topics and their sessions. Replies are messages of the topic's session. Edits and
// deletions are true also when the topic is not stored; reads are false when they find nothing.
// To change a counter, read and save the topic inside `inTransaction`.
class TopicTable : public virtual DbAccess {
 public:
  // Adds or updates. The two counters, `status` and `aliveStatus` are always written; for every
  // other field, the empty text or 0 keeps what is stored.
  bool saveTopic(const TopicPtr& topic);
  bool upsertTopic(const TopicPtr& topic) { return saveTopic(topic); }
  bool saveTopicList(const TopicList& topics);

  // Writes the entries that are named like a column other than "sessionId" and "createTime",
  // numbers in decimal. False when there is no such entry.
  bool updateTopicSession(std::string_view sessionId,
                          const std::map<std::string, std::string>& values);
  bool mergeTopicExt(std::string_view sessionId, const std::string& json);
  // Writes the `bits` of the topic's session status as they are in `status`, its other bits
  // untouched.
  bool setTopicSessionStatusBits(std::string_view sessionId, int32_t bits, int32_t status);
  // Takes `lastMsgId` and `lastMsgTime` from the newest listed reply that is no notice, if any.
  void refreshTopicLastMessage(std::string_view sessionId);
  // Topics created before `time` that are still new or being sent.
  bool markTimedOutTopicsFailed(std::string_view myQuarid, int64_t time);
  void markAllTopicsRead(std::string_view myQuarid);
  // Without `removeRow` the topic stays stored, as trashed.
  bool deleteTopic(std::string_view sessionId, bool removeRow);

  // These three give topics in any `aliveStatus`.
  bool getTopic(std::string_view sessionId, TopicPtr& out);
  // The one with the highest `seqId`.
  bool getLatestTopic(std::string_view myQuarid, TopicPtr& out);
  // By `lastMsgTime`, oldest first.
  void getAllTopics(std::string_view myQuarid, TopicList& out);

  // Up to `limit` (negative: all) live topics or listed replies on one side of the sequence id
  // `anchor`, nearest first.
  void getTopicPage(std::string_view myQuarid, int64_t anchor, int limit, bool older,
                    TopicList& out);
  void getTopicReplyPage(std::string_view sessionId, int64_t anchor, int limit, bool older,
                         MessageList& out);
  // Ranges include both ends. Puts the topics, ascending, in front of what `out` holds; without
  // `all` only the live ones.
  bool getTopicsInSeqRange(std::string_view myQuarid, int64_t lowest, int64_t highest,
                           TopicList& out, bool all);
  // Checkpoints are the rows that the server numbered, in any `aliveStatus`.
  int countTopicCheckpoints(std::string_view myQuarid, int64_t lowest, int64_t highest);
  int countTopicReplyCheckpoints(std::string_view sessionId, int64_t lowest, int64_t highest);

  int countUnreadTopics(std::string_view myQuarid);
  int getTopicUnreadReplyCount(std::string_view myQuarid);

  // Topics as sessions, with their participants, the proposer first.
  //
  // The live topics.
  void getTopicsBySessionStatus(std::string_view myQuarid, SessionList& out,
                                ArchiveStatus archiveFilter);
  // Null when the topic is not stored. The session has no `talkerQuarid`.
  SessionPtr getTopicWithContacts(std::string_view sessionId);

  // `row` comes from "select *" on Topic.
  static TopicPtr readTopicRow(const sqlitedb::Row& row);
};

}  // namespace lvrx
