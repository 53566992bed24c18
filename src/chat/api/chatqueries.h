// Arguments and answers of `IChatManager`. A session's messages fall into views: its top-level
// messages or the replies to one of them, each either with mentions or without. Pages, read marks
// and local sequence numbers always concern one view.
#pragma once

#include <chrono>
#include <cstdint>
#include <set>
#include <string>

#include "chat/model/enums.h"
#include "chat/model/fwd.h"

namespace lvrx {

struct MessagePageQuery {
  std::string sessionId;
  std::string baseMsgId;  // The page lies next to this message; empty for the newest end.
  int pageSize = 0;
  bool older = true;  // Which side of the base.
  bool mentions = false;
};

struct MessagePage {
  MessageList messages;  // Oldest first.
  bool hasMore = false;
};

struct BodyTypeQuery {
  std::string sessionId;
  BodyType bodyType = BodyType::Text;
  std::string anchorMsgId;  // Only older messages are answered; empty for the newest end.
  std::string parentMsgId;
  bool mentions = false;
  int limit = -1;  // -1 for none.
};

// One page of a view, as asked of the server. Its numbers are the server's, not stored ones.
struct ServerPageQuery {
  std::string sessionId;
  ChatType chatType = ChatType::Single;
  std::string parentMsgId;
  bool mentions = false;
  int64_t seq = 0;  // The page lies next to this number; 0 for the newest end.
  bool older = true;
  int pageSize = 0;
  std::set<int64_t> knownSeqs;  // Already stored, so not to be sent again.
  std::string rangeText;        // The same numbers as the request's "filterSeqIds".
  std::chrono::milliseconds timeout{};
  uint64_t tenureMark = 0;  // Of GroupTenure, when the page was decided on; 0 when it is asked for.
};

// How a peer's single chat is to be shown on the account's other devices.
struct SessionExtData {
  std::string name;
  ContactType contactType = ContactType::Person;
  bool isEmail = false;
};

}  // namespace lvrx
