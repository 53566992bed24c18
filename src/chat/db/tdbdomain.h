#pragma once

#include <map>
#include <string>
#include <string_view>

#include "chat/db/tdbaccess.h"
#include "chat/model/fwd.h"
#include "chat/model/tdomain.h"

namespace lvrx {

// The service's domains and the address router's tables. Reads are false when they find nothing.
class DomainTables : public virtual DbAccess {
 public:
  // Adds or replaces whole rows. False for an empty list.
  bool saveDomainList(const DomainList& domains);
  // For a list that tells only `activationMode` and `status`: stored domains keep everything else.
  bool saveDomainStates(const DomainList& domains);
  // Clears the status of the organisation domains that only `saveDomainStates` has written.
  bool resetDomainStatus();
  // The version of the domain list.
  bool setVersion(int version);
  bool getDomain(std::string_view domain, DomainPtr& out);
  bool getDomainsByActivationMode(ActivationMode mode, DomainList& out);

  // The router domain, public key and type of an address. False without address or router domain.
  bool saveLvrxDns(std::string_view address, const QuaridPtr& record);
  // Ignores blanks around `address`.
  bool getLvrxDns(std::string_view address, QuaridPtr& out);

  // A router document, all or nothing. Service keys that it does not name keep their URLs.
  bool saveSmartDns(std::string_view routerDomain, int version,
                    const std::map<std::string, std::string>& urlsByKey);
  bool getDnsVersion(std::string_view routerDomain, int& version);
  bool getSmartDnsUrl(std::string_view routerDomain, std::string_view serviceKey, std::string& url);
};

}  // namespace lvrx
