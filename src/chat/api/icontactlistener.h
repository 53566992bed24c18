#pragma once

#include <string>
#include <vector>

#include "chat/model/fwd.h"

namespace lvrx {

// What the contact manager reports. Called on the callback queue, in the order in which things
// happened.
class IContactListener {
 public:
  virtual ~IContactListener() = default;

  // This device changed the contact of the session's peer.
  virtual void onContactChanged(const std::string& sessionId) = 0;
  // The mail groups have been synced.
  virtual void onAddrGroupUpdated(const ContactList& contacts) = 0;

  // Changes that the gateway pushed.
  virtual void onAddContact(const ContactPtr& /*contact*/) {}
  virtual void onUpdateContact(const ContactPtr& /*contact*/) {}
  virtual void onDeleteContacts(const std::vector<std::string>& /*sessionIds*/) {}
};

}  // namespace lvrx
