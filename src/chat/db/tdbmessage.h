#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chat/db/messagecolumn.h"
#include "chat/db/tdbaccess.h"
#include "chat/model/tmessage.h"

namespace lvrx {

namespace unread {
struct ClearEvent;
}  // namespace unread

// A message that waits to be announced; `number` orders the notes.
struct NotedMessage {
  int64_t number = 0;
  std::string sessionId;
  std::string msgId;
};

// The session's top-level rows, unread or read, that mention the account.
int countMentionRows(TChatDb& db, std::string_view sessionId, bool read = false);
// The Session row's `unreadCount` and `groupAtMsgCount` from the rows (`MessageTables::recount`).
bool recountSession(TChatDb& db, std::string_view sessionId);

// An account's messages. The words used below:
//   live          not in the trash, deleted or a placeholder; `includeAll` lifts that filter.
//   parentId      empty keeps the top-level messages, otherwise the replies of that message.
//   withMentions  true keeps only messages with mentions, false only those without.
//   checkpoint    a message whose seqId is a multiple of 1000.
// A read that gives a bool gives false for no row as for a failure, unless it says otherwise.
class MessageTables : public virtual DbAccess {
 public:
  // Single messages. `getMessage` looks in the session's table and `findMessage` in all of them,
  // whatever the row's session and state.
  MessagePtr getMessage(std::string_view sessionId, std::string_view msgId);
  MessagePtr findMessage(std::string_view myQuarid, std::string_view msgId);
  // getMessage with an empty content, which is not read.
  MessagePtr getMessageWithoutContent(std::string_view sessionId, std::string_view msgId);
  // The newest by seqId, or else by timestamp, in which case `withMentions` is ignored.
  bool getLastMessage(std::string_view sessionId, MessagePtr& out, bool includeAll,
                      std::string_view parentId, bool bySeqId, bool withMentions,
                      bool includeNotices);
  // The newest top-level message up to `time`, in any state. Without one `out` becomes null.
  bool getLastMessageBefore(std::string_view sessionId, MessagePtr& out, int64_t time);
  // Of the live messages: 0 without any, -1 on failure.
  int64_t getMaxSeqId(std::string_view sessionId);

  // Pages of live messages. They go in front of what `out` holds, oldest first unless said
  // otherwise. A negative limit is none.
  //
  // The `limit` messages next to `seqId`. Older from 0 starts at the newest message. A newer page
  // comes newest first.
  bool getMessagePage(std::string_view sessionId, int64_t seqId, int limit, MessageList& out,
                      bool older, bool includeAll, std::string_view parentId, bool withMentions);
  // The messages next to the stored message `msgId` in the page order (see messagefilter.h), until
  // `count` of a body type other than notice are among them. Newer ones are appended. True also
  // for no row.
  bool getMessagesBeyond(std::string_view sessionId, std::string_view msgId, int count, bool older,
                         std::string_view parentId, bool withMentions, MessageList& out);
  // True, with nothing added, for a `seqId` of 0 or less.
  bool getMessagesBeforeSeqId(std::string_view sessionId, int64_t seqId, int limit,
                              MessageList& out, bool includeAll, std::string_view parentId);
  // Both bounds are included.
  bool getMessagesInSeqRange(std::string_view sessionId, int64_t lowest, int64_t highest,
                             MessageList& out, bool includeAll, std::string_view parentId);
  // Below the anchor, or without one up to and with the session's last message.
  bool getMessagesByBodyType(std::string_view sessionId, BodyType bodyType,
                             std::string_view anchorMsgId, std::string_view parentId,
                             bool withMentions, int limit, MessageList& out);
  // In no defined order.
  bool getMessagesOfBodyType(std::string_view sessionId, BodyType bodyType, MessageList& out);
  // Top-level notices without mentions, below `seqId` and not before `time`; newest first.
  void getBodyType7Messages(std::string_view sessionId, int64_t seqId, int64_t time,
                            MessageList& out);
  // Of one of the MIME types; without any, of none of the common document and video types.
  bool getFileMessages(std::string_view sessionId, BodyType bodyType,
                       const std::vector<std::string>& formats, MessageList& out);
  // The newest 100 text messages whose content holds `keyword`.
  void searchMessage(std::string_view sessionId, std::string_view keyword, MessageList& out);

  // Counts of replies and mentions leave out revoked and burned messages too; 0 on failure.
  //
  // Notices are not counted.
  int getReplyCount(std::string_view sessionId, std::string_view parentId);
  // Sets an entry for each sender. True also for no reply.
  bool getReplyCountBySender(std::string_view sessionId, std::string_view parentId,
                             std::map<std::string, int>& out);
  // The unread top-level messages whose mention list names the session's own address.
  int countMentionMessages(std::string_view sessionId);
  // Those of them that were read here.
  int countReadMentionMessages(std::string_view sessionId);

  // The counts that follow from the rows, and their one writer. A session's `unreadCount` is its
  // top-level rows that count (`unread::counts`) and its `groupAtMsgCount` those of them that
  // mention the account, each plus the server's part; a parent's `unreadReplyCount` is its replies
  // that count, and a topic's its replies that count plus the part of the server's that the stored
  // replies do not stand for. Every write of rows recounts what they count in, under the
  // database's lock and within its own transaction, so a count never drifts from its rows. False
  // when the count could not be read or written.
  bool recount(std::string_view sessionId);
  bool recountThread(std::string_view sessionId, std::string_view parentId);
  // What `row`, or each of `rows`, counts in: its session, or its thread.
  bool recountRow(const TMessage& row);
  bool recountRows(const MessageList& rows);
  // Every count of the session, its threads' too; those of the rows that meet `condition` (it
  // begins with "where") in any of the account's tables.
  bool recountSessionRows(std::string_view sessionId);
  bool recountWhere(std::string_view myQuarid, const sqlitedb::Sql& condition);
  // What a count holds besides the rows that count. The server's part: what the server counts of a
  // session, a thread or a topic, that no stored row stands for, as on a device that has not all of
  // the history. Only the reconcile of a count that the server gave writes it, a fetch of such
  // history moves it into rows, and a clear ends it. And the newest row that a clear covered: the
  // rows with mentions keep their read mark for the mention list, and those up to it have left the
  // session's count. And the newest row of the session's table when its count was last cleared: a
  // read row stored after it was read by no clear, so the server may still count it
  // (`countStoredRead`).
  struct UnreadParts {
    int64_t unread = 0;
    int64_t mentions = 0;
    int64_t clearedUpTo = 0;  // A rowid of the session's table.
    int64_t readUpTo = 0;     // A rowid of the session's table.
  };
  // Those of the session, or of the thread of `parentId` (a topic's are its session's).
  UnreadParts unreadParts(std::string_view sessionId, std::string_view parentId = {});
  // Keeps `parts` and recounts, in one transaction.
  bool setUnreadParts(std::string_view sessionId, const UnreadParts& parts,
                      std::string_view parentId = {});
  // A thread whose server counts `beyond` more replies than are known here: that many more of
  // the server's part are unread, read and kept under the lock, and recounted.
  bool raiseThreadPart(std::string_view sessionId, int64_t beyond, std::string_view parentId = {});
  // A clear of the session's count, or of its mentions: the server's part of it goes, and a clear
  // of the count covers the rows that meet `covered`. Recounts.
  bool endServerPart(std::string_view sessionId, bool mentions,
                     const sqlitedb::Sql& covered = sqlitedb::Sql("1"));

  // Read marks and checkpoints. Marking read recounts in the same transaction; a clear of the
  // top level or of the mentions ends the server's part of that count too.
  bool markMessagesRead(std::string_view sessionId, std::string_view parentId, bool withMentions);
  // Appends the checkpoints in any state from `lowest` to `highest`, ascending.
  bool getCheckpointSeqIds(std::string_view sessionId, int64_t lowest, int64_t highest,
                           std::string_view parentId, bool withMentions, std::vector<int64_t>& out);
  // The account's own messages count as read and are never counted as unread.
  // `msgId` stays as it is when no live checkpoint is read.
  void getLastReadCheckpointMsgId(std::string_view sessionId, std::string& msgId,
                                  std::string_view parentId, bool withMentions);
  int countUnreadCheckpoints(std::string_view sessionId, std::string_view parentId,
                             bool withMentions);
  // Announcements. A stored message is noted until the app has had its event, so that a process
  // that ends first leaves it to the next one. A message is noted before its row is written, so
  // that no row lacks its note.
  bool noteUnannounced(const TMessage& message);
  // The one step that stores an incoming record which the app is to hear of: its row and its note,
  // in one transaction. False, with neither written, on failure.
  bool saveToAnnounce(const MessagePtr& message);
  // A withdrawal (revoked, burned or deleted) of a message that is not stored yet. saveToAnnounce
  // applies it to the message when it comes, and notes the message only if it is still listed.
  // The ids are the senders' choice, so what a session keeps is bounded, and no session's traffic
  // evicts another's: a session keeps its newest kMaxEarlyWithdrawalsPerSession, and nothing else
  // is taken, whatever other sessions hold.
  static constexpr int kMaxEarlyWithdrawalsPerSession = 2000;
  bool rememberWithdrawal(std::string_view sessionId, std::string_view msgId, AliveStatus state);
  // Gives `message` what its remembered withdrawal, if any, leaves of it (`applyWithdrawal`), and
  // forgets that. Run it in the transaction that stores the message: on failure the caller's
  // transaction is to be undone, or the withdrawal would be lost and the message stored live.
  enum class Withdrawal { None, Taken, Failed };
  Withdrawal takeWithdrawal(TMessage& message);
  // Wakes waitUntilForgotten. False, with the notes kept, when the delete could not be written.
  bool forgetUnannounced(std::string_view myQuarid, const std::vector<std::string>& msgIds);
  // At most `limit` notes numbered after `after` and up to `upTo`, in the order noted.
  std::vector<NotedMessage> unannouncedAfter(std::string_view myQuarid, int64_t after, int64_t upTo,
                                             int limit);
  // The number of the newest note, 0 for none.
  int64_t lastUnannounced(std::string_view myQuarid);
  // The highest number of the removed rows in the message's view (its session, its parent and
  // whether it mentions), 0 for none: a page that brings back a message numbered up to it brings
  // what this device announced before.
  int64_t announcedUpTo(const TMessage& message);
  // True once `msgId` is no longer noted; false when `timeout` passed first.
  bool waitUntilForgotten(std::string_view myQuarid, std::string_view msgId,
                          std::chrono::milliseconds timeout);
  // Messages that a fetch stored first. False when they could not be noted.
  bool noteFetchedFirst(const MessageList& messages);
  // True, once, for a message noted so that has not arrived since.
  bool takeFetchedFirst(const TMessage& message);
  // The account's messages noted so now. An event pull that starts after this and completes brings
  // the event of each that has one still to come; a note that is left after every gateway's pull
  // waits for nothing, and `forgetFetchedFirst` lets it go.
  std::vector<std::string> fetchedFirstIds(std::string_view myQuarid);
  bool forgetFetchedFirst(std::string_view myQuarid, const std::vector<std::string>& msgIds);

  // Unread counts follow `unread::counts` (chat/db/unreadrule.h), the checkpoints' above too. The
  // top-level messages that would count but were revoked, burned, trashed or deleted here:
  int countWithdrawnUnread(std::string_view sessionId);
  // The top-level messages that would count but were stored read as they came (blacklisted, on the
  // screen) and that no clear here has covered since: the server, which knows of neither, may count
  // them, and they stand for those messages in its count.
  int countStoredRead(std::string_view sessionId);
  // The ids of the top-level messages that count, in no defined order.
  std::vector<std::string> countingMsgIds(std::string_view sessionId);
  // Those of every session of the account.
  std::set<std::string> countingMsgIdsOfAccount(std::string_view myQuarid);
  // Marks unread the newest top-level messages that a fetch stored as history and that would count,
  // as many as the session's count holds beyond the top-level messages that count (unreadrule.h):
  // those that it stored first, and those that came back after their rows were removed (as by a
  // departure that a later device replays), whose read marks went with the rows. Answers their ids.
  std::vector<std::string> countHistoryInCount(std::string_view sessionId);
  // A clear that `clear` told of (`unread::coveredByClear`): marks the top-level messages without
  // mentions that it covers read, keeps the clear for those that come later, and recounts, in one
  // transaction. False, with nothing written, on failure.
  bool clearUnread(std::string_view sessionId, const unread::ClearEvent& clear);
  // Whether a clear kept here covers the event that brings `message` (`unread::Moment`).
  bool clearedBefore(const TMessage& message);

  // Inserts or updates by msgId, then refreshes the last message in the Session row. False, with
  // nothing changed, for a msgId that another session of the account has.
  bool saveMessage(const MessagePtr& message);
  // One transaction for each account. False when a message was not saved; the others are.
  bool saveMessageList(const MessageList& messages);

  // Updates by msgId; false when there is no such row. They never clear an optional column.
  bool updateMessage(const MessagePtr& message);
  bool updateMessageStatus(const MessagePtr& message);
  bool updateMessageColumns(const MessagePtr& message, const std::set<MessageColumn>& columns);
  // One transaction for each account. A message without a row is no failure here.
  bool updateMessageListColumns(const MessageList& messages,
                                const std::set<MessageColumn>& columns);
  // Gives the message's row another id, in place of an echo of the message that is stored under it.
  // False, with nothing changed, when any other message has that id.
  bool changeMessageId(const TMessage& message, const std::string& newId);
  // Sends that were started before `time` and never finished become failed.
  bool markTimedOutMessagesFailed(std::string_view sessionId, int64_t time);

  // See `CQZDBBase::mergeExt` and its neighbours.
  bool mergeMessageExt(std::string_view sessionId, std::string_view msgId, const std::string& json);
  bool updateMessageExtKey(std::string_view sessionId, std::string_view msgId,
                           const std::string& key, const std::string& value);
  bool removeMessageExtKey(std::string_view sessionId, std::string_view msgId,
                           const std::string& key);

  // Moves a message to the trash, or with `wipe` gives it what the user's delete leaves of it
  // (`applyWithdrawal`). Corrects its thread's counters and the session's last message. Answers the
  // row as the delete found it, which a notice of the same delete may have withdrawn meanwhile;
  // null when there is no such message or the delete was not written.
  MessagePtr deleteMessage(std::string_view sessionId, std::string_view msgId, bool wipe);
  // The one writer of what a withdrawal takes off a reply's thread, its parent message or its
  // topic: `reply` is the row as it was before (`leavesThread`). Lowers its `replyCount` and
  // recounts the thread. False when it failed.
  bool takeReplyOffThread(const TMessage& reply);
  // Moves the live messages to the trash, or wipes all but placeholders. Corrects nothing else.
  bool deleteSessionMessages(std::string_view sessionId, bool wipe);
  // Removes the session's rows, and keeps the highest number of each view for announcedUpTo.
  bool removeSessionMessages(std::string_view sessionId);
  // The same for the rows of messages sent at `time` or before, which also go from the session's
  // count, its mention count and its last message.
  bool removeSessionMessagesUntil(std::string_view sessionId, int64_t time);

  // The trash. These touch neither reply counts nor sessions. Only messages that show in their
  // session go in, and a revoked or burned one comes out as it went in.
  bool moveMessageToTrash(std::string_view sessionId, std::string_view msgId);
  bool moveMessagesToTrash(std::string_view myQuarid, const std::set<std::string>& msgIds);
  bool restoreMessagesFromTrash(std::string_view myQuarid, const std::set<std::string>& msgIds);
  bool deleteTrashMessages(std::string_view myQuarid, const std::set<std::string>& msgIds);
  bool clearTrash(std::string_view myQuarid);
  // A message in the trash that is revoked or burned stays there, and comes out in `state`.
  bool withdrawInTrash(std::string_view sessionId, std::string_view msgId, AliveStatus state);
  // Appends them newest first. True also for an empty trash.
  bool getTrashMessageIds(std::string_view myQuarid, std::vector<MessageRef>& out);

 private:
  bool rememberAnnounced(std::string_view sessionId);
  // One transaction that also recounts.
  bool storeMessages(TChatDb& db, const MessageList& messages);
  bool updateMessageRow(const TMessage& message, const sqlitedb::ColumnMap& columns);

  std::mutex forgottenMutex_;
  std::condition_variable forgotten_;  // Notified after each forgetUnannounced.
};

}  // namespace lvrx
