#include "adapterbiz/listener/announcereceipt.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "chat/db/tdbimpl.h"
#include "common/ids.h"
#include "tlog/log.h"

namespace lvrx {

EventReceipt announcedOnceHad(const MessageList& messages) {
  std::map<std::string, std::vector<std::string>> byOwner;
  for (const MessagePtr& message : messages) {
    if (message) byOwner[sessionOwner(message->sessionId)].push_back(message->msgId);
  }
  // A retry forgets again only what did not hold; the first failure is logged, not each poll's.
  return [byOwner = std::move(byOwner), reported = false]() mutable {
    std::erase_if(byOwner, [&](const auto& owned) {
      const auto& [owner, msgIds] = owned;
      if (LVRXDBImpl::getInstance().forgetUnannounced(owner, msgIds)) return true;
      if (!std::exchange(reported, true)) {
        LOG_ERROR << "could not forget " << msgIds.size()
                  << " announced notes, kept for a retry; first msgId:" << msgIds.front();
      }
      return false;
    });
    return byOwner.empty();
  };
}

}  // namespace lvrx
