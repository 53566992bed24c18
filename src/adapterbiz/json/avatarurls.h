#pragma once

#include <set>
#include <string>

#include "business/upload/tfilenetmanager.h"
#include "common/ids.h"

namespace lvrx {

// The signed image URLs of one answer. A domain whose image host is not known is asked for over the
// network once, not for each of its addresses.
class AvatarUrls {
 public:
  // Empty when there is no host.
  std::string get(const std::string& viewer, const std::string& address) {
    const bool isFirst = domains_.insert(addressDomain(address)).second;
    return TFileNetManager::getInstance().resolveImageUrl(viewer, address, {},
                                                          /*computeNow=*/isFirst,
                                                          /*postIfMissing=*/false);
  }

 private:
  std::set<std::string> domains_;
};

}  // namespace lvrx
