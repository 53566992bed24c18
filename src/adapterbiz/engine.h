#pragma once

#include "chat/api/iclient.h"

// How the bridge and its command handlers reach the engine.
namespace lvrx {

inline IClient& client() { return IClient::getInstance(); }

inline IChatManager& chatManager() { return client().getChatManager(); }
inline IContactManager& contactManager() { return client().getContactManager(); }
inline IGroupManager& groupManager() { return client().getGroupManager(); }
inline ITopicManager& topicManager() { return client().getTopicManager(); }
inline IFtsManager& ftsManager() { return client().getFtsManager(); }

inline void setOnline(bool online) {
  client().setNetworkType(online ? NetworkType::Wifi : NetworkType::None);
}

}  // namespace lvrx
