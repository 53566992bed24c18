// The bodies of requests about messages that were sent before. `own` acts in its session with
// `peer` or `group`. An empty `parentMsgId` means a top-level message, and `mentions` one that
// mentions somebody. A builder without a kind of group in its name serves single chats and
// C-groups. Nothing is validated.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "chat/api/chatqueries.h"
#include "chat/model/fwd.h"

namespace lvrx {

std::string makeSyncMessagesRequest(const ServerPageQuery& query);
std::string makeSyncMessagesNGroupRequest(const ServerPageQuery& query);

std::string makeQueryMessagesRequest(const std::string& own, const std::string& peer,
                                     const std::vector<std::string>& msgIds, bool isGroup);
std::string makeQueryMessagesNGroupRequest(const std::string& own, const std::string& group,
                                           const std::vector<std::string>& msgIds, bool mentions);

std::string makeQueryReplyCountRequest(const std::string& own, const std::string& peer,
                                       const MessageList& messages, bool isGroup);
std::string makeQueryReplyCountNGroupRequest(const std::string& own, const std::string& group,
                                             const MessageList& messages, bool mentions);

std::string makeQueryAtMessageCountRequest(const std::string& own, const std::string& group);
std::string makeQueryAtMessageCountNGroupRequest(const std::string& own, const std::string& group);

std::string makeDeleteMessageRequest(const std::string& own, const std::string& peer,
                                     const std::string& msgId, const std::string& parentMsgId);
std::string makeDeleteMessageNGroupRequest(const std::string& own, const std::string& group,
                                           const std::string& msgId, const std::string& parentMsgId,
                                           bool mentions);

std::string makeDeleteMessagesRequest(const std::string& own, const std::string& peer,
                                      const std::set<std::string>& msgIds);
// Despite its name and its member "groupChat", this is what an N-group takes.
std::string makeDeleteMessagesDGroupRequest(const std::string& own, const std::string& group,
                                            const std::set<std::string>& msgIds);

std::string makeRevokeMessageRequest(const std::string& own, const std::string& peer,
                                     const std::string& msgId, const std::string& parentMsgId,
                                     bool isCGroup);
std::string makeRevokeMessageDGroupRequest(const std::string& own, const std::string& group,
                                           const std::string& msgId,
                                           const std::string& parentMsgId);
std::string makeRevokeMessageNGroupRequest(const std::string& own, const std::string& group,
                                           const std::string& msgId, const std::string& parentMsgId,
                                           bool mentions);

std::string makeBurnAfterReadRequest(const std::string& sender, const std::string& receiver,
                                     const std::string& msgId);

// `stickStatus` is 1 to pin the message and 0 to unpin it.
std::string makeAnchorTopMessageRequest(const std::string& own, const std::string& group,
                                        int stickStatus, const std::string& msgId);
std::string makeAnchorTopMessageNGroupRequest(const std::string& own, const std::string& group,
                                              int stickStatus, const std::string& msgId,
                                              const std::string& nickName);

}  // namespace lvrx
