// The services of an organisation, which the stored row of its domain names. These calls block.
#pragma once

#include <json/forwards.h>

#include <cstdint>
#include <string>

#include "chat/model/quarid.h"
#include "chat/model/tdomain.h"
#include "connect/irequesthost.h"

namespace lvrx {

inline TError noDomainError() { return {kErrBadParameter, "can not find domain"}; }

// The stored domain of the address, or null.
DomainPtr findDomainOf(const std::string& quarid);

// The vCard that the organisation has issued for the address. A success has the reply's own code,
// and sets `vcard` unless that is 399.
TError getOrgDefaultCard(IRequestHost& host, const std::string& myQuarid, std::string& vcard);

// A list that an organisation keeps under a version.
struct OrgList {
  const char* linkName;     // In the domain's `contactSource`.
  const char* missingLink;  // The text of the success that says the domain has no such list.
  int64_t Quarid::*version;
};
inline constexpr OrgList kOrgDirectory{"url", "orgcontact url is null", &Quarid::orgVersion};
inline constexpr OrgList kOrgDepartments{"deptUrl", "orgdepartment url is null",
                                         &Quarid::deptVersion};

// Asks for the changes since the stored version. Only a success with code 0 and no text brings a
// `reply` to apply.
TError fetchOrgChanges(IRequestHost& host, const std::string& myQuarid, const OrgList& list,
                       Json::Value& reply);

}  // namespace lvrx
