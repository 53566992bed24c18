#pragma once

#include <json/forwards.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "chat/api/chatqueries.h"
#include "chat/model/tmessage.h"
#include "common/terror.h"

namespace lvrx {

class IChatListener;
struct QZLVRXHeader;

// The sessions and messages of single and group chats. A session id is the own address, ":" and
// the peer; `quarid` is an own address. Operations run on the caller's thread, and those that ask
// the server block until it answers or the request times out.
class IChatManager {
 public:
  virtual ~IChatManager() = default;

  virtual void addListener(std::shared_ptr<IChatListener> listener) = 0;
  virtual void removeListener(const std::shared_ptr<IChatListener>& listener) = 0;

  // --- Sessions ---

  // Code 10007 when there is none. `chatType` and `status` shape a session that `create` makes.
  virtual TError getSession(ChatType chatType, const std::string& sessionId, SessionPtr& session,
                            bool create, int32_t status) = 0;
  // The stored sessions, topics included: pinned ones first, then by their last message.
  virtual SessionList getSessionList(const std::vector<std::string>& quarids,
                                     ArchiveStatus filter) = 0;
  // The same, and starts a background sync with the server unless one is running.
  virtual SessionList getSessionListAndSync(const std::vector<std::string>& quarids,
                                            ArchiveStatus filter) = 0;
  // Writes the given columns of the session's row.
  virtual TError updateSession(const std::string& sessionId,
                               const std::map<std::string, std::string>& columns) = 0;
  // Merges the members of `json` into the session's ext.
  virtual TError updateSessionExtJson(const std::string& sessionId, const std::string& json) = 0;
  // Gives the contacts' existing sessions their names, avatars and status.
  virtual void updateSessionsByContacts(const ContactList& contacts) = 0;
  // Deletes the session here, whatever the server answers.
  virtual TError deleteSession(const std::string& sessionId, bool deleteMessages) = 0;
  virtual TError deleteSingleSessionFromServer(const std::string& sessionId) = 0;
  virtual TError deleteGroupSessionFromServer(const std::string& sessionId) = 0;

  // --- Session settings ---

  // These three set a status bit and tell no listener; an unknown session is ignored. They fail
  // when the bit could not be stored.
  virtual TError setSessionTopStatus(const std::string& sessionId, bool on) = 0;
  virtual TError setSessionVIPStatus(const std::string& sessionId, bool on) = 0;
  virtual TError setSessionBlackListStatus(const std::string& sessionId, bool on) = 0;

  // These two change the session only once the server has accepted.
  virtual TError setSessionArchiveStatus(const std::string& sessionId, bool archive) = 0;
  virtual TError setSessionDisturbStatus(const std::string& sessionId, bool disturb) = 0;
  virtual TError getSessionDisturbStatusFromServer(const std::string& sessionId, bool& disturb) = 0;
  // Returns at once; the outcome is not reported.
  virtual void modifySingleChatSessionExtDataAsync(const std::string& quarid,
                                                   const std::string& peer,
                                                   const SessionExtData& extData) = 0;

  // --- What the user has open. Entering and quitting both mark it read. ---

  virtual void enterSession(const std::string& sessionId) = 0;
  virtual void quitSession(const std::string& sessionId) = 0;
  virtual void enterReplySession(const std::string& sessionId, const std::string& parentMsgId,
                                 bool mentions) = 0;
  virtual void quitReplySession(const std::string& sessionId, const std::string& parentMsgId,
                                bool mentions) = 0;
  virtual void enterAtSession(const std::string& sessionId) = 0;
  virtual void quitAtSession(const std::string& sessionId) = 0;
  // Empty when no session is open.
  virtual std::string getActiveSessionId() = 0;

  // --- Unread counts ---

  // Clears the count here first, then on the server. A bare own address stands for its topics.
  virtual TError clearUnreadCount(const std::string& sessionId) = 0;
  // Of the account's topics and unmuted sessions; of every logged-in account for an empty address.
  virtual int getQuaridUnreadCount(const std::string& quarid) = 0;
  // Both concern one view, and only the messages that the server has numbered.
  virtual int getSessionUnreadCount(const std::string& sessionId, const std::string& parentMsgId,
                                    bool mentions) = 0;
  virtual std::string getLastReadMsgID(const std::string& sessionId, const std::string& parentMsgId,
                                       bool mentions) = 0;

  // --- Reading messages ---

  // Pages fill their gaps from the server; when that fails they hold what is stored.
  virtual MessagePage getMessageList(const MessagePageQuery& query) = 0;
  // Does not wait for fresh reply counts: they follow through `onMsgReplyCountUpdated`.
  virtual MessagePage getMessageListWithAsyncReplyCount(const MessagePageQuery& query) = 0;
  virtual MessagePage getReplyList(const MessagePageQuery& query,
                                   const std::string& parentMsgId) = 0;
  // Appends stored messages, oldest first. False when there are none.
  virtual bool getMessagesByBodyType(const BodyTypeQuery& query, MessageList& messages) = 0;
  // Asks the server for a message that is not stored. Code 10016 when there is none.
  virtual TError getMessage(const std::string& sessionId, const std::string& msgId,
                            MessagePtr& message) = 0;
  virtual TError getLastMessage(const std::string& sessionId, MessagePtr& message) = 0;
  // Appends the newest stored text messages that contain `keyword`.
  virtual TError searchMessage(const std::string& sessionId, const std::string& keyword,
                               MessageList& messages) = 0;
  // The message's sender, then those it mentions by their number of replies.
  virtual TError getReplyMembers(const std::string& sessionId, const std::string& msgId,
                                 ContactList& members) = 0;

  // --- Sending. The record is updated with its status and the server's number. ---

  // Stores the message and sends it as its chat type demands.
  virtual TError sendMessage(const MessagePtr& message) = 0;
  // Sends a reply and updates the reply counters of its parent.
  virtual TError insertMessageByTimestamp(const MessagePtr& reply) = 0;

  // --- Local messages ---

  // Stores the message without sending it, making its session and sequence number where missing.
  virtual TError SaveMessage(const MessagePtr& message) = 0;
  // Stores the message at the place that its timestamp gives it, noted as unannounced until an
  // event that carries it reaches the app. Tells no listener.
  virtual void addLocalMessage(const MessagePtr& message) = 0;
  // Raises `onRecvMsg`.
  virtual void notifyNewMessage(const MessagePtr& message) = 0;
  // Stores and announces the notice; none for a type other than a person or an application.
  virtual MessagePtr createAddContactNotice(const std::string& sessionId, ContactType type) = 0;
  // Merges the members of `json` into the message's ext.
  virtual TError updateMessageExtJson(const std::string& sessionId, const std::string& msgId,
                                      const std::string& json) = 0;
  // Deletes and wipes every message of the session, on this device only.
  virtual TError clearMessages(const std::string& sessionId) = 0;

  // --- Taking messages back. A row changes only once the server has accepted. ---

  virtual TError revokeMessage(const std::string& sessionId, const std::string& msgId) = 0;
  virtual TError burnMessage(const std::string& sessionId, const std::string& msgId) = 0;
  // Without `wipe` the message keeps its content and goes to the trash.
  virtual TError deleteMessage(const std::string& sessionId, const std::string& msgId,
                               bool wipe) = 0;
  virtual TError deleteMessagesFromServer(const std::string& sessionId,
                                          const std::vector<std::string>& msgIds,
                                          bool singleChat) = 0;
  // Succeeds without doing anything: the server has no such request.
  virtual TError deleteSessionMessagesFromServer(const std::string& sessionId) = 0;

  // --- The trash ---

  virtual TError setMessageToTrashCan(const std::string& sessionId, const std::string& msgId) = 0;
  virtual TError setMessagesToTrashCan(const std::string& sessionId,
                                       const std::set<std::string>& msgIds) = 0;
  virtual TError getMessageIdsInTrashCan(const std::string& quarid,
                                         std::vector<MessageRef>& messages) = 0;
  virtual TError restoreMessage(const std::string& quarid, const std::string& msgId) = 0;
  virtual TError restoreMessages(const std::string& quarid,
                                 const std::set<std::string>& msgIds) = 0;
  virtual TError deleteTrash(const std::string& quarid, const std::set<std::string>& msgIds) = 0;
  virtual TError clearTrash(const std::string& quarid) = 0;
  virtual TError syncTrashFromServer(const std::string& quarid) = 0;

  // --- Syncing. An empty `gateway` means the account's own. ---

  virtual TError getSessionListFromServer(ChatType chatType, const std::string& quarid,
                                          ArchiveStatus filter, const std::string& gateway) = 0;
  // Sets `changed` when a session received a count; never clears it.
  virtual TError syncUnreadCount(const std::string& quarid, bool& changed,
                                 const std::string& gateway) = 0;
  virtual TError getDisturbSessionsFromServer(const std::string& quarid) = 0;
  virtual TError syncGroupAtMsgCountFromServer(const std::string& sessionId) = 0;
  // Fetches and stores one page, which replaces `page`.
  virtual TError syncSessionMessages(const ServerPageQuery& query, MessageList& page) = 0;
  // Fetches messages by id and appends them to `messages`.
  virtual TError syncMessages(ChatType chatType, const std::string& quarid, const std::string& peer,
                              const std::vector<std::string>& msgIds,
                              const std::string& parentMsgId, MessageList& messages) = 0;
  // Raises `onSyncSessionList` with the stored list.
  virtual void notifySessionList(const std::string& quarid) = 0;

  // --- For the client core and the other managers ---

  // Applies one gateway event; a type that is not the chat manager's is ignored. `header` is that
  // of the packet that carried the event.
  virtual void messageRecv(const QZLVRXHeader& header, const Json::Value& event, bool offline) = 0;
  // Notes a login: sessions last synced before it are refreshed when they are next paged.
  virtual void setLoginTimestamp() = 0;
  // Once for each account in a process, before it connects: announces the stored messages that
  // an earlier process never handed to the app.
  virtual void announceLeftOver(const std::string& quarid) = 0;
  // Announces, as offline messages, the records that a fetch stored first and noted as
  // unannounced: messages, and the topics and topic replies that the topic manager fetches.
  virtual void announceFetched(const MessageList& fresh) = 0;
  // Takes back a group's session that the account is no longer in: the session, its rows, and
  // what this process noted of it. What the app was handed is remembered, so that it is not
  // announced again when the rows come back.
  virtual void takeBackSession(const std::string& sessionId) = 0;
  // Makes or updates the contact of a single-chat message's peer and answers it in `contact`.
  virtual void createOrUpdateContactByMessage(const MessagePtr& message, ContactPtr& contact) = 0;
};

}  // namespace lvrx
