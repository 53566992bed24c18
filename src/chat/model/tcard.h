#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chat/model/fwd.h"

namespace lvrx {

inline constexpr int32_t kNoCardId = -1;

// One business card of an own address. `signature`, `birth`, `remark` and the three lists have no
// column: the database derives them from `content`.
struct TCard {
  // Ignores `cardId` and `signature`.
  bool operator==(const TCard& other) const;

  std::string quarid;
  std::string name;
  std::string namePinyin;
  std::string avatar;
  int32_t cardId = kNoCardId;  // Given by the database.
  std::string content;         // vCard text.
  bool editable = true;
  std::string ext;  // JSON text.
  std::string title;
  std::string org;
  std::string signature;  // Mail signature.
  bool isDefault = false;
  bool isOrg = false;  // Issued by the organisation.
  std::string birth;
  std::vector<std::string> address;
  std::string remark;
  std::vector<std::string> emails;
  std::vector<std::string> phones;
};

}  // namespace lvrx
