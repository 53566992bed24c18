#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <optional>

#include "chat/api/ichatlistener.h"
#include "chat/api/ichatmanager.h"
#include "chat/api/iclient.h"
#include "chat/api/postedlisteners.h"
#include "chat/message/openitem.h"
#include "chat/message/unstoredmessages.h"
#include "chat/session/grouptenure.h"
#include "chat/session/statuschanges.h"
#include "common/task/taskqueue.h"
#include "common/task/timer.h"

namespace lvrx {

class LVRXDBImpl;
struct NotedMessage;

// The engine's one chat manager. It keeps no state for an account: accounts are told apart by the
// session id. The public operations are described in `IChatManager`.
class TChatManagerImpl final : public IChatManager {
 public:
  // `client` must outlive the manager, and the manager the tasks that it posts to the client.
  explicit TChatManagerImpl(IClient& client);
  ~TChatManagerImpl() override;

  void addListener(std::shared_ptr<IChatListener> listener) override;
  void removeListener(const std::shared_ptr<IChatListener>& listener) override;

  TError getSession(ChatType chatType, const std::string& sessionId, SessionPtr& session,
                    bool create, int32_t status) override;
  SessionList getSessionList(const std::vector<std::string>& quarids,
                             ArchiveStatus filter) override;
  SessionList getSessionListAndSync(const std::vector<std::string>& quarids,
                                    ArchiveStatus filter) override;
  TError updateSession(const std::string& sessionId,
                       const std::map<std::string, std::string>& columns) override;
  TError updateSessionExtJson(const std::string& sessionId, const std::string& json) override;
  void updateSessionsByContacts(const ContactList& contacts) override;
  TError deleteSession(const std::string& sessionId, bool deleteMessages) override;
  TError deleteSingleSessionFromServer(const std::string& sessionId) override;
  TError deleteGroupSessionFromServer(const std::string& sessionId) override;

  TError setSessionTopStatus(const std::string& sessionId, bool on) override;
  TError setSessionVIPStatus(const std::string& sessionId, bool on) override;
  TError setSessionBlackListStatus(const std::string& sessionId, bool on) override;
  TError setSessionArchiveStatus(const std::string& sessionId, bool archive) override;
  TError setSessionDisturbStatus(const std::string& sessionId, bool disturb) override;
  TError getSessionDisturbStatusFromServer(const std::string& sessionId, bool& disturb) override;
  void modifySingleChatSessionExtDataAsync(const std::string& quarid, const std::string& peer,
                                           const SessionExtData& extData) override;

  void enterSession(const std::string& sessionId) override;
  void quitSession(const std::string& sessionId) override;
  void enterReplySession(const std::string& sessionId, const std::string& parentMsgId,
                         bool mentions) override;
  void quitReplySession(const std::string& sessionId, const std::string& parentMsgId,
                        bool mentions) override;
  void enterAtSession(const std::string& sessionId) override;
  void quitAtSession(const std::string& sessionId) override;
  std::string getActiveSessionId() override;

  TError clearUnreadCount(const std::string& sessionId) override;
  int getQuaridUnreadCount(const std::string& quarid) override;
  int getSessionUnreadCount(const std::string& sessionId, const std::string& parentMsgId,
                            bool mentions) override;
  std::string getLastReadMsgID(const std::string& sessionId, const std::string& parentMsgId,
                               bool mentions) override;

  MessagePage getMessageList(const MessagePageQuery& query) override;
  MessagePage getMessageListWithAsyncReplyCount(const MessagePageQuery& query) override;
  MessagePage getReplyList(const MessagePageQuery& query, const std::string& parentMsgId) override;
  bool getMessagesByBodyType(const BodyTypeQuery& query, MessageList& messages) override;
  TError getMessage(const std::string& sessionId, const std::string& msgId,
                    MessagePtr& message) override;
  TError getLastMessage(const std::string& sessionId, MessagePtr& message) override;
  TError searchMessage(const std::string& sessionId, const std::string& keyword,
                       MessageList& messages) override;
  TError getReplyMembers(const std::string& sessionId, const std::string& msgId,
                         ContactList& members) override;

  TError sendMessage(const MessagePtr& message) override;
  TError insertMessageByTimestamp(const MessagePtr& reply) override;

  TError SaveMessage(const MessagePtr& message) override;
  void addLocalMessage(const MessagePtr& message) override;
  void notifyNewMessage(const MessagePtr& message) override;
  MessagePtr createAddContactNotice(const std::string& sessionId, ContactType type) override;
  TError updateMessageExtJson(const std::string& sessionId, const std::string& msgId,
                              const std::string& json) override;
  TError clearMessages(const std::string& sessionId) override;

  TError revokeMessage(const std::string& sessionId, const std::string& msgId) override;
  TError burnMessage(const std::string& sessionId, const std::string& msgId) override;
  TError deleteMessage(const std::string& sessionId, const std::string& msgId, bool wipe) override;
  TError deleteMessagesFromServer(const std::string& sessionId,
                                  const std::vector<std::string>& msgIds, bool singleChat) override;
  TError deleteSessionMessagesFromServer(const std::string& sessionId) override;

  TError setMessageToTrashCan(const std::string& sessionId, const std::string& msgId) override;
  TError setMessagesToTrashCan(const std::string& sessionId,
                               const std::set<std::string>& msgIds) override;
  TError getMessageIdsInTrashCan(const std::string& quarid,
                                 std::vector<MessageRef>& messages) override;
  TError restoreMessage(const std::string& quarid, const std::string& msgId) override;
  TError restoreMessages(const std::string& quarid, const std::set<std::string>& msgIds) override;
  TError deleteTrash(const std::string& quarid, const std::set<std::string>& msgIds) override;
  TError clearTrash(const std::string& quarid) override;
  TError syncTrashFromServer(const std::string& quarid) override;

  TError getSessionListFromServer(ChatType chatType, const std::string& quarid,
                                  ArchiveStatus filter, const std::string& gateway) override;
  TError syncUnreadCount(const std::string& quarid, bool& changed,
                         const std::string& gateway) override;
  TError getDisturbSessionsFromServer(const std::string& quarid) override;
  TError syncGroupAtMsgCountFromServer(const std::string& sessionId) override;
  TError syncSessionMessages(const ServerPageQuery& query, MessageList& page) override;
  TError syncMessages(ChatType chatType, const std::string& quarid, const std::string& peer,
                      const std::vector<std::string>& msgIds, const std::string& parentMsgId,
                      MessageList& messages) override;
  void notifySessionList(const std::string& quarid) override;

  void messageRecv(const QZLVRXHeader& header, const Json::Value& event, bool offline) override;
  void setLoginTimestamp() override;
  void takeBackSession(const std::string& sessionId) override;
  void createOrUpdateContactByMessage(const MessagePtr& message, ContactPtr& contact) override;

 private:
  // SaveMessage's step; `toAnnounce` stores a new row as saveToAnnounce does.
  TError saveInSession(const MessagePtr& message, bool toAnnounce);
  using Header = QZLVRXHeader;
  using Event = Json::Value;

  // What the gateway made of a sent message.
  struct SendReceipt {
    std::string msgId;  // Empty when it names none.
    int64_t seqId = 0;  // In the stored scale; 0 when it names none.
  };

  // --- Sessions ---

  // Who has a change of a status bit when it is stored here. One that the server has stays noted
  // when it cannot be stored, so that a list asked for before stores it; one that only this device
  // keeps is then forgotten, and left to the list. A change that the server told this device of, by
  // a push or in an answer, is stored here only: the server has it, and this device sends nothing.
  enum class KeptBy { ThisDevice, Server, ServerToldUs };
  // Does nothing for an unknown session.
  TError setSessionStatusFlag(const std::string& sessionId, int32_t bit, bool on, KeptBy keptBy);
  TError onSetSessionDisturbStatusResult(const TSession& session, bool disturb,
                                         const TError& serverResult);
  void cleanReplyUnreadCount(const std::string& sessionId, const std::string& parentMsgId,
                             bool mentions);
  // Counts the unread mentions of the own address anew, stores the count and tells the listeners.
  void refreshAtMsgCount(const std::string& sessionId);
  void markMentionsRead(const std::string& sessionId);
  // Recounts when a top-level message that names the own address comes, changes or goes.
  void updateAtMsgCountForMessage(const TMessage& message);

  // --- The server's session list ---

  void syncSessionLists(const std::string& quarid, ArchiveStatus filter);
  // The marks of statusChanges_ and of the group tenure taken before the list was asked for.
  struct ListAsked {
    StatusChanges::Mark status;
    GroupTenure::Mark tenure;
  };
  // Each item is dropped once it is read: its last message can be tens of megabytes.
  void mergeServerSessions(ChatType chatType, const std::string& quarid, Json::Value items,
                           ListAsked asked);
  // The session, when the item has a last message of this kind of chat and is not of a group that
  // was left since the list was asked for. The item is dropped once it is read.
  SessionPtr mergeServerSession(ChatType chatType, const std::string& quarid, Json::Value& item,
                                ListAsked asked, bool& newContactUnread);
  void storeLastMessage(ChatType chatType, const MessagePtr& message);
  // False when the server says that the account is not in the D-group of the session. A group
  // that is not stored here yet is fetched. The answer is kept in the group tenure, so that each
  // list sync and pulled message does not ask again.
  bool isInDGroup(const std::string& sessionId);
  // Forgets that the session's stale sends have been marked failed, as its removal requires.
  void endReplyCountSync(const std::string& sessionId);
  void fetchAvatarLater(const std::string& sessionId);
  void updateDGroupTitile(const std::string& quarid, const std::vector<std::string>& groups);

  // --- Pages ---

  MessagePage loadMessageList(const MessagePageQuery& query, bool replyCountsLater);
  MessagePage innerGetMessageList(const MessagePageQuery& query, const std::string& parentMsgId,
                                  const SessionPtr& session);
  // The message that a page lies next to, or null. Fetches the view's newest end where need be.
  MessagePtr findPageBase(const ServerPageQuery& view, const std::string& baseMsgId);
  // Once for each session: marks the sends that an earlier run left unfinished as failed.
  void failStaleSends(const std::string& sessionId);
  void refreshReplyCounts(const MessagePageQuery& query, MessageList& messages, bool later);
  void reanchorNotices(const std::string& sessionId, MessageList& messages);
  void refreshSessionLater(const TSession& session, const MessagePageQuery& query);
  TError syncMsgReplyCount(const std::string& sessionId, MessageList& messages, bool mentions,
                           bool notify);

  // --- Received messages that could not be stored ---

  static constexpr int64_t kFirstRefetchPauseMs = 1000;
  // Nothing is announced: the message is noted and fetched again once writes succeed.
  TError keepForRefetch(const TMessage& message);
  // After a received message was stored, which shows that the disk takes writes again.
  void refetchUnstoredSoon();
  void scheduleRefetch(int64_t delayMs);
  // Fetches, stores and announces what was noted, and counts it as its event would have; what
  // still fails is tried again after a pause that doubles, a bounded number of times.
  void refetchUnstored();
  bool refetch(const UnstoredMessages::Note& note);

  // --- Fetching messages ---

  // Appends single-chat messages and stores them.
  TError getMsgDetailByMsgIds(const std::string& quarid, const std::string& peer,
                              const std::vector<std::string>& msgIds, MessageList& messages);
  // A group message from the server, stored as every fetch stores (`storeFetched`) and announced
  // if it was stored first; the stored row, or null when the server gives none or it could not
  // be stored. A fetched record reaches no caller unstored, so none can store it another way.
  MessagePtr fetchGroupMessage(const std::string& sessionId, const std::string& msgId);
  // The stored-scale number of a message with mentions, for a push that lacks it; nothing is
  // stored.
  std::optional<uint64_t> groupMentionNumber(const std::string& sessionId,
                                             const std::string& msgId);
  // The server's copy, with its number in the stored scale; null when the server gives none. For
  // the two above only.
  MessagePtr askGroupMessage(const std::string& sessionId, const std::string& msgId, bool mentions);
  // Announces, as offline messages, what a fetch from the server stored first. A message that a
  // push or a pull stores first is announced there, so each once. Only an arrival counts it.
  void announceFetched(const MessageList& fresh) override;
  // Off the caller's thread, in batches: each waits until the app has had the one before, so
  // that what waits is never all in memory at once.
  void announceLeftOver(const std::string& quarid) override;
  // The notes up to `upTo`, the newest when the account logged in.
  void announceLeftOverInBatches(const std::string& quarid, int64_t upTo);
  MessagePtr leftOverRecord(const NotedMessage& note);
  // False when the process ends first.
  bool waitUntilHad(const std::string& quarid, const std::string& msgId);
  // Replaces `page` when the `stored` page next to `query.seq`, or its `checkpoints`, show holes.
  TError syncFromServer(const std::vector<int64_t>& checkpoints, const MessageList& stored,
                        ServerPageQuery query, MessageList& page);

  // --- Sending. A step that answers an error has stored the message as failed. ---

  TError sendSingleChatMessage(const MessagePtr& message);
  // Null when the message could not be stored or its sender is not logged in.
  SessionPtr saveSessionAndMessageForSingleChat(const MessagePtr& message);
  // A success with an empty key only for a plain e-mail address. Code 10004 when the service has
  // no key for the receiver; a lookup that failed answers its own code.
  TError genReceiverKeyForMessageOfSingleChat(TMessage& message);
  TError sendAsEmail(const MessagePtr& message);
  TError sendReceiversCopy(const MessagePtr& message, const std::string& payload,
                           SessionExtData shown, const std::string& gateway);
  TError sendSendersCopy(const MessagePtr& message, const std::string& payload,
                         const SessionExtData& shown);
  TError sendSingleChatPacket(const MessagePtr& message, Header& header, const std::string& payload,
                              std::optional<SendReceipt>& receipt);

  TError sendGroupChatMessage(const MessagePtr& message);
  void saveSessionAndMessageForGroupChat(const MessagePtr& message);
  TError readGroupSendReply(const MessagePtr& message, const std::string& text);
  TError sendRawMessage(const MessagePtr& message);
  // Stores nothing, not even a failure.
  TError sendEmail(const MessagePtr& message);

  // Stores the message as failed and answers `error`.
  TError failSend(const MessagePtr& message, TError error);
  // Judges the gateway's answer to a send. For a message that it has already, the receipt is
  // fetched: there may then be none, and when the fetch fails the message's status stays.
  TError readSendReply(const MessagePtr& message, const std::string& text, bool requireData,
                       std::optional<SendReceipt>& receipt);
  // Stores the message as sent, under the receipt's id and number, and counts it at its parent.
  void markSent(const MessagePtr& message, const SendReceipt& receipt);
  void createForbiddenNotice(const TError& result, const TMessage& refused);

  // --- Taking messages back ---

  TError deleteMessageFromServer(const TMessage& message);
  // False when the row was not marked.
  bool deleteLocally(const TMessage& message, bool wipe);

  // --- Events. All run under `eventMutex_`; the header's receiver is the own address. ---

  TError dispatchEvent(const Header& header, const Event& event, bool offline);
  TError onUnreadClear(const Header& header, const Event& event);

  TError onRecvNewMessage(const Header& header, const Event& event, MsgType kind, bool offline);
  TError onRecvSingleChatMsg(const Header& header, const Event& event, MsgType kind, bool offline);
  TError onMessageAnnounced(const Header& header, const Event& event);
  TError onRecvGroupChatMsg(const Header& header, const Event& event, MsgType kind, bool offline);
  TError acceptGroupMessage(const Header& header, const Event& event, const MessagePtr& message,
                            ChatType chatType);
  // Gives a mention its number among the session's mentions. False when that had to be guessed.
  bool numberMention(TMessage& message);
  // `event` is the message as the event that brings it carries it.
  void countLateArrival(const MessagePtr& stored, const TMessage& event);
  // Whether the user has the session, or its list of mentions, on the screen.
  bool isOnScreen(const std::string& sessionId) const;
  // For a `message` whose id is `stored` already.
  TError onRecvAgain(const MessagePtr& stored, const TMessage& message, const Event& event);

  TError onRevokeMessage(const Header& header, const Event& event);
  TError onMessageBurned(const Header& header, const Event& event);
  TError onMessageDeleted(const Header& header, const Event& event);
  void deleteMessageByNotice(const std::string& sessionId, const std::string& msgId);
  // Takes a reply withdrawn here or on another device off its thread's replies, as it was
  // `before` (`uncountReply`). Unread counts follow from the rows, which the withdrawal recounted.
  void uncountWithdrawn(const TMessage& before);

  TError onRecvReply(const Header& header, const Event& event, bool offline);
  TError onRecvSingleChatReply(const Header& header, const Event& event, bool offline);
  TError onRecvGroupChatReply(const Header& header, const Event& event, bool offline);
  TError acceptReply(const std::string& sessionId, ChatType chatType, const Event& event,
                     bool offline);
  // Stores the parent if only the server has it. False when it is found nowhere.
  bool ensureParent(const TMessage& reply, const Event& event);

  TError onSessionArchiveChanged(const Header& header, const Event& event, bool archived);
  TError onGroupMsgSticked(const Header& header, const Event& event, bool sticked);
  void announceSticked(const std::string& sessionId, const std::string& msgId, bool sticked);
  TError onGroupSessionDisturb(const Header& header, const Event& event, bool on);
  TError onSingleSessionDisturb(const Header& header, const Event& event, bool on);
  TError onSessionDisturb(const std::string& own, const std::string& peer, bool on);

  // --- Contacts from messages ---

  ContactPtr createContactByMessage(const TMessage& message);
  void updateContactByMessage(const TMessage& message, const ContactPtr& contact);
  // On `contactQueue_`, and only a stored contact. The message is shared, not copied: it may hold
  // tens of megabytes, and nothing changes it once it is stored.
  void updateContactLater(const MessagePtr& message);
  // For a message that the user sent. True when the contact changed.
  bool confirmContact(const TMessage& sent, TContact& contact);

  IClient& client_;
  LVRXDBImpl& db_;
  PostedListeners<IChatListener> listeners_;

  const int64_t startTime_;
  std::atomic<int64_t> loginTimestamp_ = 0;
  std::atomic<bool> sessionListSyncRunning_ = false;

  OpenItem activeSession_;
  OpenItem activeReplySession_;  // The session whose reply thread is open.
  OpenItem activeAtSession_;     // The session whose list of mentions is open.

  std::mutex checkedSessionsMutex_;
  std::set<std::string> checkedSessions_;  // See failStaleSends.

  // Every change by setSessionStatusFlag, and the bits of every contact stored, are noted here.
  StatusChanges statusChanges_;

  std::mutex leftOverMutex_;
  std::set<std::string> leftOverAnnounced_;  // The accounts that announceLeftOver has seen.
  std::atomic<bool> stopping_ = false;       // Ends the announce of what was left over.

  // Held while one event is handled. Recursive, because an event may carry another.
  std::recursive_mutex eventMutex_;

  TaskQueue contactQueue_;  // Last, so that its tasks end before the members above do.
  TaskQueue leftOverQueue_;

  UnstoredMessages unstored_;
  std::atomic<int> refetchAttempt_ = 0;
  TTimer refetchTimer_;  // Last: it stops first, and its task uses the members above.
};

}  // namespace lvrx
