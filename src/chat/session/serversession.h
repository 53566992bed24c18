// What the server's lists say about a session. These fill the caller's record and save nothing.
#pragma once

#include <json/forwards.h>

#include "chat/model/tsession.h"
#include "common/terror.h"

namespace lvrx {

class IClient;

// Applies one item of the session list, and gives the result of parseMessage for its last message,
// of whose frame a stored one has only the header read.
// Without one it succeeds and leaves `lastMessage` alone, as it does for an item that says that
// the session was removed, whose row it deletes.
TError parseServerSession(IClient& client, TSession& session, const Json::Value& item,
                          MessagePtr& lastMessage);

// parseMessageOutline for an item of this session.
TError parseServerMessage(const TSession& session, const Json::Value& item, MessagePtr& message,
                          ChatType chatType);

// Takes the title from the peer's `message`, which may be null, or an empty one from the contact,
// and fills an empty avatar. True when that is in another domain, and left for the caller to fetch.
bool fillTitleAndAvatar(TSession& session, const MessagePtr& message);

}  // namespace lvrx
