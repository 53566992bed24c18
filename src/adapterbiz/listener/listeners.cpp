#include "adapterbiz/listener/listeners.h"

#include "adapterbiz/engine.h"
#include "adapterbiz/listener/cqzclientsdklistener.h"
#include "adapterbiz/listener/cqzgroupmanagerlistener.h"
#include "adapterbiz/listener/cqztopiclistener.h"
#include "chat/api/ichatmanager.h"
#include "chat/api/icontactmanager.h"
#include "chat/api/igroupmanager.h"
#include "chat/api/itopicmanager.h"

namespace lvrx {

void registerListeners(EventPoster events) {
  const auto listener = std::make_shared<CQZClientSDKListener>(events);
  client().addConnectionListener(listener);
  chatManager().addListener(listener);
  groupManager().addGroupListener(std::make_shared<CQZGroupManagerListener>(events));
  contactManager().addListener(listener);
  topicManager().addListener(std::make_shared<CQZTopicListener>(events));
  client().setInitialListener(listener);
}

}  // namespace lvrx
