#pragma once

#include <set>
#include <string>

#include "business/upload/tfilenetmanager.h"
#include "common/ids.h"

namespace lvrx {

// The signed image URLs of one answer. A domain's image host is stored once it is found; one that
// is not known yet is asked for with the domain's first address, not with each.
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
