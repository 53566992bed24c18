#pragma once

#include <cstdint>
#include <string>

#include "chat/model/enums.h"
#include "chat/model/fwd.h"
#include "chat/model/statusbits.h"
#include "chat/model/tcard.h"

namespace lvrx {

// One contact of an own address.
struct TContact {
  // Ignores `pubKey`, `signature`, the two URLs and `replyCount`.
  bool operator==(const TContact& other) const;

  ContactType type = ContactType::Person;
  std::string quarid;
  std::string myQuarid;
  std::string cardContent;       // vCard text.
  int32_t myCardid = kNoCardId;  // The own card shown to this contact.
  std::string pubKey;
  int32_t isEmail = 0;                // 1 for a plain e-mail address.
  int32_t status = kStatusConfirmed;  // See statusbits.h.
  ContactSource src = ContactSource::OwnList;
  std::string latestCardContent;  // The newest vCard text received.
  std::string ext;
  std::string name;
  std::string namePinyin;
  std::string avatar;
  std::string title;
  std::string org;
  std::string signature;  // Mail signature. Not stored.
  std::string srcUrl;     // The directory service that delivered the contact.
  std::string detailUrl;
  int32_t userOrder = 0;  // Position in the directory; 0 sorts last.
  bool cardEdited = false;
  int32_t replyCount = 0;  // The contact's replies in one thread. Not stored.
};

// A phone-book entry and the address found for it.
struct TPhoneContact : TContact {
  TPhoneContact() { src = ContactSource::Device; }

  bool operator==(const TPhoneContact&) const = default;

  std::string phoneNumber;
  bool readed = false;
};

// One department of an organisation's directory.
struct TDepartment {
  std::string deptId;
  std::string deptName;
  int32_t deptOrder = 0;  // 0 sorts last.
};

}  // namespace lvrx
