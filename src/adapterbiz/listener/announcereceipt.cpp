#include "adapterbiz/listener/announcereceipt.h"

#include <map>
#include <string>
#include <vector>

#include "chat/db/tdbimpl.h"
#include "common/ids.h"

namespace lvrx {

EventReceipt announcedOnceHad(const MessageList& messages) {
  std::map<std::string, std::vector<std::string>> byOwner;
  for (const MessagePtr& message : messages) {
    if (message) byOwner[sessionOwner(message->sessionId)].push_back(message->msgId);
  }
  return [byOwner = std::move(byOwner)] {
    for (const auto& [owner, msgIds] : byOwner) {
      LVRXDBImpl::getInstance().forgetUnannounced(owner, msgIds);
    }
  };
}

}  // namespace lvrx
