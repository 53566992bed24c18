// Messages as the gateway lists them: JSON items whose "message" carries the sender's whole frame.
#pragma once

#include <json/forwards.h>

#include <string>

#include "chat/model/enums.h"
#include "chat/model/fwd.h"
#include "common/terror.h"

namespace lvrx {

class IClient;

inline constexpr int kAlreadyStored = 200;
inline constexpr int kErrBadPacket = 10014;
inline constexpr int kErrGroupDecryption = 10023;

// Unwraps one item of the session of `own` with `peer` into `message`, which is made when empty.
// Its `seqId` is the server's number, not the stored one. Saves nothing. An empty `sharedKey` is
// looked up when it is needed, which may block. The codes:
//   0                    a new message.
//   kAlreadyStored       `message` is now the stored record, revoked, burned or deleted if the item
//                        says so, also when it lies in the trash and the withdrawal has yet to
//                        reach it there (storeFetched keeps it in the trash).
//   kErrGroupDecryption  `message` has no content; without a description, there was no key.
//   any other            the item is unreadable or forged.
//
// A stored live single-chat message takes from its carried frame what the row does not hold: from
// the frame's header whether it was marked suspicious and the keys, and from its payload whether it
// is mail. `HeaderOnly` leaves the mail flag unread and decodes only the leading part of the frame,
// which can be tens of megabytes.
enum class FromStoredFrame { Whole, HeaderOnly };
TError parseMessage(IClient& client, const std::string& own, const std::string& peer,
                    const Json::Value& item, MessagePtr& message, ChatType chatType,
                    const std::string& sharedKey = {},
                    FromStoredFrame fromStored = FromStoredFrame::Whole);

// The same for what the item says about its message; the carried frame stays unread.
TError parseMessageOutline(const std::string& sessionId, const Json::Value& item,
                           MessagePtr& message, ChatType chatType);

// A single-chat payload names its author and so its session, but its sender wrote it. This says
// whether the frame's sender or the one that the gateway reports may speak in `sessionId` as
// `author`: one must be a party to the session, and the peer speaks only as itself. A mail group
// also passes on the messages of others, and a D-group those of the own address too.
bool isGenuineSender(const std::string& sessionId, const std::string& author,
                     const std::string& frameSender, const std::string& reportedSender);

// From the stored group, even when its key is empty. From the server when the group is unknown, or
// known only by an invitation.
TError getGroupSharedKey(IClient& client, const std::string& sessionId, ChatType chatType,
                         std::string& key);

// `key` and `data` are base64url text. Empty when decryption fails.
std::string group_aes_decrypt(const std::string& key, const std::string& data);

}  // namespace lvrx
