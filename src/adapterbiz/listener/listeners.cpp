#include "adapterbiz/listener/listeners.h"

#include "adapterbiz/engine.h"
#include "adapterbiz/listener/cqzclientsdklistener.h"
#include "chat/api/ichatmanager.h"
#include "chat/api/icontactmanager.h"

namespace lvrx {

void registerListeners(EventPoster events) {
  const auto listener = std::make_shared<CQZClientSDKListener>(events);
  client().addConnectionListener(listener);
  chatManager().addListener(listener);
  contactManager().addListener(listener);
  client().setInitialListener(listener);
}

}  // namespace lvrx
