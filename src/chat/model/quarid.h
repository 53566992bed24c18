#pragma once

#include <cstdint>
#include <string>

#include "chat/model/enums.h"
#include "chat/model/fwd.h"

namespace lvrx {

// What is known about an address: its directory entry and, for an own address, how far each list
// has been synced.
struct Quarid {
  // Compares the address, key and source, the contact, organisation and department versions and
  // `lastSeqId`.
  bool operator==(const Quarid& other) const;

  std::string quarid;
  std::string pubKey;
  int64_t contactVersion = 0;
  int64_t orgVersion = 0;
  int64_t deptVersion = 0;
  int64_t disturbVersion = 0;
  std::string source;
  int64_t lastSeqId = 0;  // Of the last event pulled; "lastEventSeqId" for JavaScript.
  std::string ext;        // JSON object; holds the private settings.
  int64_t lastReplyEventSeqId = 0;
  int64_t lastTopicEventSeqId = 0;
  int64_t mailGroupVer = 0;
  int64_t lastInitialTime = 0;  // Of the last initial sync, in milliseconds since the Unix epoch.
  std::string domain;           // Not in the account row.
  ContactType type = ContactType::Person;  // Not in the account row.
};

}  // namespace lvrx
