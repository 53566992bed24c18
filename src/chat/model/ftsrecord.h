// What the full-text searches answer when they do not rebuild model records.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lvrx {

// The kinds of index row. A row has exactly one; queries combine them into masks.
inline constexpr int32_t kFtsSession = 0x1;
inline constexpr int32_t kFtsTextMessage = 0x2;
inline constexpr int32_t kFtsGroup = 0x4;
inline constexpr int32_t kFtsGroupMember = 0x8;
inline constexpr int32_t kFtsContact = 0x10;
inline constexpr int32_t kFtsCard = 0x20;
inline constexpr int32_t kFtsFileMessage = 0x40;
inline constexpr int32_t kFtsMailMessage = 0x80;
inline constexpr int32_t kFtsTopic = 0x100;

inline constexpr int32_t kFtsAnyMessage = kFtsTextMessage | kFtsFileMessage | kFtsMailMessage;
inline constexpr int32_t kFtsAnyKind = (kFtsTopic << 1) - 1;

// One row of the index.
struct TFtsTableRelation {
  std::string masterId;  // A session id, or the address of a group, contact or card.
  std::string subId;     // The own address, or a member address, message id or card id.
  int32_t type = 0;      // The row's kind.
  std::string objData;   // The indexed database row, as JSON text.
};

// One session, group or topic, with the number of matching rows counted for it.
struct TFtsRecord {
  std::string objData;
  int32_t type = 0;
  int32_t recordCnt = 0;
  std::string cField;  // The searchable text that matched.
  std::string cFieldPinyin;
};

using FtsRelationList = std::vector<std::shared_ptr<TFtsTableRelation>>;
using FtsRecordList = std::vector<std::shared_ptr<TFtsRecord>>;

}  // namespace lvrx
