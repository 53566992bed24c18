#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chat/model/enums.h"
#include "chat/model/fwd.h"
#include "common/terror.h"

namespace lvrx {

// The kind of group that its creator asked for. Open, like the enumerations of enums.h.
enum class GroupType : int32_t {
  Default = 0,
  DGroup = 4,
  NGroup = 5,
};

// One group, as one own address sees it. Times are milliseconds since the Unix epoch.
// A group's stored pin once the server has said that nothing is pinned.
inline constexpr char kNothingPinned[] = "empty";

struct TGroup {
  std::string groupQuarid;
  std::string groupName;
  std::string creatorName;  // Not stored.
  std::string creatorQuarid;
  std::string creatorPubKey;     // Not stored.
  std::string creatorAvatarUrl;  // Not stored.
  std::string creatorCard;       // vCard text.
  std::string sharedKey;         // Decrypts the group's messages. Never log it.
  std::string groupNamePinyin;
  std::string groupAgentPubKey;  // Not stored; `agentPubKey` is.
  std::string groupCard;         // vCard text.
  std::string groupAvatarUrl;    // Not stored; `avatar` is.
  int64_t createTime = 0;
  std::string myQuarid;
  GroupType groupType = GroupType::Default;
  int32_t interactType = 0;
  std::vector<std::string> admins;
  int64_t memberTimestamp = 0;  // Of the stored member list.
  std::string avatar;
  int32_t maxNum = 0;   // Member limit.
  int32_t currNum = 0;  // Member count.
  int32_t version = 0;
  std::string agentPubKey;
  std::string ext;     // JSON text.
  std::string config;  // JSON text.
  ChatType chatType = ChatType::Group;
  std::string remarkName;  // The user's own name for the group.
  std::string remarkNamePinYin;
  std::string stickMsgId;  // The pinned message; kNothingPinned when the server said none.
};

// The answer of a group query.
struct TGroupInfo {
  GroupPtr group;  // Empty when the group is unknown.
  TError error;
  MemberList groupMembers;
  MemberList groupInvitingMembers;
  MemberList groupApplyingMembers;
};

}  // namespace lvrx
