// Arguments and answers of `IGroupManager`.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chat/model/enums.h"
#include "chat/model/tgroup.h"

namespace lvrx {

// Codes of the gateway's answers about a group that the account is not in.
inline constexpr int kReplyNotAMember = 455;
inline constexpr int kReplyNoSuchGroup = 552;

// How much a refresh of a group does. Any other number counts as `Everything`.
enum class GroupRefresh : int32_t {
  InfoOnly = -3,  // Neither the members nor the group's contact.
  WithoutMembers = -1,
  Everything = 0,
};

struct GroupInfoQuery {
  std::string sessionId;
  ChatType chatType = ChatType::Group;
  GroupRefresh status = GroupRefresh::Everything;
  bool stick = true;  // Take the pinned message from the reply; false clears it.
};

// Who showed the bar code that the own address has scanned.
struct BarCodeInvitation {
  std::string inviter;
  std::string inviterName;
  int64_t timestamp = 0;  // Of the bar code.
};

// The own address's application to join a group.
struct JoinApplication {
  std::string pubKey;
  std::string memberName;
  std::string avatarUrl;
  std::string vCard;
  GroupType groupType = GroupType::Default;
  std::string remark;
  int64_t timestamp = 0;
};

struct GroupMessageSearch {
  std::string keyword;
  int64_t requestTime = 0;
  int pageNum = 0;
  int pageSize = 0;
};

struct GroupMessageSearchResult {
  int pageNum = 0;
  int pageSize = 0;
  int total = 0;                    // Matches on the server.
  std::vector<std::string> msgIds;  // Those of this page.
  MessageList messages;
};

}  // namespace lvrx
