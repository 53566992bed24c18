/*
 * Assembles the JSON bodies for syncing, querying, deleting, revoking and pinning messages. A
 * builder usually starts from an object that names the two parties, passes it through helpers that
 * take the body by value and return it with more members, and wraps the result as a plain, query
 * or typed request. Typed requests carry a code, which for several N-group operations depends on
 * whether the message is a reply and whether it mentions somebody. The builders keep no state, so
 * they can be called in any order.
 */
#include "chat/codec/messagebodies.h"

#include "chat/codec/bodyparties.h"
#include "chat/codec/byview.h"
#include "chat/codec/commalist.h"
#include "chat/codec/requestbody.h"
#include "chat/model/tmessage.h"
#include "common/ids.h"

namespace lvrx {
namespace {

// The codes are given by position, so their order must match that of ByView. of() picks one by the
// message's parentMsgId and its mentions flag.
constexpr ByView<std::string_view> kSyncCodes{"B003", "B10F", "B11C", "B11F"};
constexpr ByView<std::string_view> kDeleteCodes{"B004", "B112", "B11D", "B122"};
constexpr ByView<std::string_view> kRevokeCodes{"B005", "B111", "B000", "B121"};

// A query for 20 older messages from seq 120 gives "seqId" 120, "pageSize" 20 and "signal"
// "before". The two optional members are left out when empty, not sent as empty texts.
Json::Value withPage(Json::Value body, const ServerPageQuery& query) {
  body["seqId"] = query.seq;
  body["pageSize"] = query.pageSize;
  body["signal"] = query.older ? "before" : "after";
  if (!query.parentMsgId.empty()) body["parentMsgId"] = query.parentMsgId;
  if (!query.rangeText.empty()) body["filterSeqIds"] = query.rangeText;
  return body;
}

// Unlike in withPage(), "parentMsgId" is sent even when it is empty.
Json::Value withMessage(Json::Value body, const std::string& msgId,
                        const std::string& parentMsgId) {
  body["msgId"] = msgId;
  body["parentMsgId"] = parentMsgId;
  return body;
}

// An empty set leaves "msgIds" out altogether, whereas withIdList() keeps the key with null. The
// two are not interchangeable.
Json::Value withIdSet(Json::Value body, const std::set<std::string>& msgIds) {
  if (!msgIds.empty()) body["msgIds"] = toJsonArray(msgIds);
  return body;
}

// No ids are sent as null.
Json::Value withIdList(Json::Value body, const std::vector<std::string>& msgIds) {
  body["msgIds"] = msgIds.empty() ? Json::Value() : toJsonArray(msgIds);
  return body;
}

Json::Value withPin(Json::Value body, int stickStatus, const std::string& msgId) {
  body["stickStatus"] = stickStatus;
  body["msgId"] = msgId;
  return body;
}

std::vector<std::string> idsOf(const MessageList& messages) {
  std::vector<std::string> ids;
  for (const MessagePtr& message : messages) {
    // Null entries are skipped, so there may be fewer ids than messages; the order is kept.
    if (message) ids.push_back(message->msgId);
  }
  return ids;
}

}  // namespace

std::string makeSyncMessagesRequest(const ServerPageQuery& query) {
  const std::string& id = query.sessionId;
  // The session id holds both parties: its owner is the acting address, and its peer the other
  // side or the group.
  return makeQueryRequest(
      withPage(singleAndCGroupParties(sessionOwner(id), sessionPeer(id)), query));
}

std::string makeSyncMessagesNGroupRequest(const ServerPageQuery& query) {
  const std::string& id = query.sessionId;
  // parentMsgId has two uses: it helps to choose the code here, and withPage() puts it into the
  // body.
  return makeTypedRequest(kSyncCodes.of(query.parentMsgId, query.mentions),
                          withPage(nGroupParties(sessionOwner(id), sessionPeer(id)), query));
}

std::string makeQueryMessagesRequest(const std::string& own, const std::string& peer,
                                     const std::vector<std::string>& msgIds, bool isGroup) {
  Json::Value query;
  query["from"] = own;
  // The kind of chat changes only the key under which the peer is sent. The ids travel as one text
  // joined with commas, while the N-group request sends an array.
  query[isGroup ? "groupQuarid" : "to"] = peer;
  query["msgIds"] = joinWithComma(msgIds);
  return makeQueryRequest(std::move(query));
}

std::string makeQueryMessagesNGroupRequest(const std::string& own, const std::string& group,
                                           const std::vector<std::string>& msgIds, bool mentions) {
  // An entry may be a list itself. The added comma keeps an empty last piece.
  std::vector<std::string> ids;
  // The entry "a,b" is split as "a,b,". The entry "a," is split as "a,,", so the empty piece after
  // "a" is kept.
  for (const std::string& entry : msgIds) splitOnString(entry + ",", ",", ids);
  return makeTypedRequest(mentions ? "B125" : "B10D", withIdList(nGroupParties(own, group), ids));
}

std::string makeQueryReplyCountRequest(const std::string& own, const std::string& peer,
                                       const MessageList& messages, bool isGroup) {
  Json::Value query = singleOrCGroupParties(own, peer, isGroup);
  // With two messages of which one is null, the text holds a single id, as idsOf() drops the null.
  query["msgIds"] = joinWithComma(idsOf(messages));
  return makeQueryRequest(std::move(query));
}

std::string makeQueryReplyCountNGroupRequest(const std::string& own, const std::string& group,
                                             const MessageList& messages, bool mentions) {
  // When no message is left, withIdList() sends "msgIds" as null here, while the request for
  // single chats and C-groups sends a joined text.
  return makeTypedRequest(mentions ? "B123" : "B113",
                          withIdList(nGroupParties(own, group), idsOf(messages)));
}

std::string makeQueryAtMessageCountRequest(const std::string& own, const std::string& group) {
  return makeQueryRequest(cGroupParties(own, group));
}

std::string makeQueryAtMessageCountNGroupRequest(const std::string& own, const std::string& group) {
  return makeTypedRequest("B11B", nGroupParties(own, group));
}

std::string makeDeleteMessageRequest(const std::string& own, const std::string& peer,
                                     const std::string& msgId, const std::string& parentMsgId) {
  Json::Value body = withMessage(singleAndCGroupParties(own, peer), msgId, parentMsgId);
  // The id goes out twice, as "msgId" from withMessage() and as the only entry of the "msgIds"
  // array.
  body["msgIds"].append(msgId);
  return makeBodyRequest(std::move(body));
}

std::string makeDeleteMessageNGroupRequest(const std::string& own, const std::string& group,
                                           const std::string& msgId, const std::string& parentMsgId,
                                           bool mentions) {
  Json::Value body = nGroupParties(own, group);
  // Only a top-level message with a mention is named by "msgId" alone. For the id "m1" with
  // mentions and the parent "p1", the body has "msgIds" ["m1"] and "parentMsgId" "p1"; without
  // mentions or parent it has the same two members, the second one empty.
  if (mentions && parentMsgId.empty()) {
    body["msgId"] = msgId;
  } else {
    body["msgIds"].append(msgId);
    body["parentMsgId"] = parentMsgId;
  }
  // The code depends on the same two values as the form of the body above, so a change to one of
  // them must consider the other.
  return makeTypedRequest(kDeleteCodes.of(parentMsgId, mentions), std::move(body));
}

std::string makeDeleteMessagesRequest(const std::string& own, const std::string& peer,
                                      const std::set<std::string>& msgIds) {
  return makeBodyRequest(withIdSet(singleChatParties(own, peer), msgIds));
}

std::string makeDeleteMessagesDGroupRequest(const std::string& own, const std::string& group,
                                            const std::set<std::string>& msgIds) {
  // This call knows neither a parent nor mentions, so it takes the plain code directly in place of
  // of().
  return makeTypedRequest(kDeleteCodes.plain, withIdSet(dGroupParties(own, group), msgIds));
}

std::string makeRevokeMessageRequest(const std::string& own, const std::string& peer,
                                     const std::string& msgId, const std::string& parentMsgId,
                                     bool isCGroup) {
  // The group service takes "from" and "to" for a top-level message.
  const bool isGroupReply = isCGroup && !parentMsgId.empty();
  // The parties follow isGroupReply and not isCGroup: a C-group message with an empty parentMsgId
  // goes out with the parties of a single chat, and with the parent "p1" it gets those of the
  // group.
  return makeBodyRequest(
      withMessage(singleOrCGroupParties(own, peer, isGroupReply), msgId, parentMsgId));
}

std::string makeRevokeMessageDGroupRequest(const std::string& own, const std::string& group,
                                           const std::string& msgId,
                                           const std::string& parentMsgId) {
  // One code serves top-level messages and replies alike; only "parentMsgId" in the body tells
  // them apart.
  return makeTypedRequest("A00C", withMessage(dGroupParties(own, group), msgId, parentMsgId));
}

std::string makeRevokeMessageNGroupRequest(const std::string& own, const std::string& group,
                                           const std::string& msgId, const std::string& parentMsgId,
                                           bool mentions) {
  // Differs from the D-group request in that the code varies with the parent and the mentions,
  // while the body has the same members from withMessage().
  return makeTypedRequest(kRevokeCodes.of(parentMsgId, mentions),
                          withMessage(nGroupParties(own, group), msgId, parentMsgId));
}

std::string makeBurnAfterReadRequest(const std::string& sender, const std::string& receiver,
                                     const std::string& msgId) {
  // The parties are given as sender and receiver, not as own and peer, so the caller decides which
  // side stands first.
  Json::Value body = singleChatParties(sender, receiver);
  body["msgId"] = msgId;
  return makeBodyRequest(std::move(body));
}

std::string makeAnchorTopMessageRequest(const std::string& own, const std::string& group,
                                        int stickStatus, const std::string& msgId) {
  return makeBodyRequest(withPin(cGroupParties(own, group), stickStatus, msgId));
}

std::string makeAnchorTopMessageNGroupRequest(const std::string& own, const std::string& group,
                                              int stickStatus, const std::string& msgId,
                                              const std::string& nickName) {
  // The same pin members as for a C-group, with the nickname added and a code around the body.
  Json::Value body = withPin(nGroupParties(own, group), stickStatus, msgId);
  body["nickName"] = nickName;
  return makeTypedRequest("B116", std::move(body));
}

}  // namespace lvrx
