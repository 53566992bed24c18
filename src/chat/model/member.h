#pragma once

#include <cstdint>
#include <string>

#include "chat/model/enums.h"
#include "chat/model/fwd.h"

namespace lvrx {

// Both enumerations are open, like those of enums.h.
enum class MemberStatus : int32_t {
  Active = 0,
  Removed = 1,  // Left, was removed or is no longer listed.
  Invited = 2,
  Applying = 3,
  Unblacklisted = 4,  // Taken off the entry blacklist by somebody else.
  Audited = 5,        // An applicant; the decision is the "applystatus" of `Member::ext`.
  Blacklisted = 7,
};

enum class MemberRole : int32_t {
  Ordinary = 0,
  Admin = 1,
};

// One member of a group.
struct Member {
  std::string memberQuarid;
  std::string groupQuarid;
  std::string pubKey;  // Not stored.
  std::string memberName;
  std::string memberNamePinYin;
  std::string remarkName;  // The user's own name for the member.
  std::string remarkNamePinYin;
  std::string avatarUrl;       // Not stored.
  std::string permissionType;  // Not stored.
  MemberStatus status = MemberStatus::Active;
  std::string cardContent;  // vCard text.
  MemberRole amIadmin = MemberRole::Ordinary;
  int64_t timestamp = 0;  // Milliseconds since the Unix epoch.
  std::string searchAbleContent;
  std::string ext;  // JSON text.
};

}  // namespace lvrx
