// What is written to the index's table `Relation`.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <string>

#include "chat/model/ftsrecord.h"

namespace lvrx {

// As the mask of a rebuild: empty the index and fill it again.
inline constexpr int32_t kFtsFullRebuild = -1;

// The `field_ext2` of a group whose messages must not be found.
inline constexpr char kSearchForbidden[] = "0";

// Removes the rows of the kinds in `mask` that have these keys.
struct TFtsHookDeleteOperation {
  auto operator<=>(const TFtsHookDeleteOperation&) const = default;

  int32_t mask = 0;
  std::string masterId;
  std::optional<std::string> subId;  // None: whatever it is.
};

struct TFtsRelationRow : TFtsTableRelation {
  // Removes the rows that this one replaces. A message changes its kind when it is revoked.
  TFtsHookDeleteOperation olderCopies() const {
    return {type & kFtsAnyMessage ? kFtsAnyMessage : type, masterId, subId};
  }

  std::string cField;  // A title, name, message text, file description or mail subject.
  std::string cFieldPinyin;
  std::string rField;  // The remark name of a group or member.
  std::string rFieldPinyin;
  std::string sMasterId;   // The address of a contact or card, as searchable text.
  std::string field_ext1;  // The chat, group, contact or body type.
  std::string field_ext2;  // The "allowSearchChatInfo" of an N-group.
  std::string field_ext3;
};

}  // namespace lvrx
