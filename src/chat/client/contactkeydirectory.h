/*
 * Answers each key lookup by asking the client's contact manager anew and turning the record it
 * fills in into an optional, so nothing is cached here and a lookup without a record comes back as
 * `nullopt`.
 */
#pragma once

#include "chat/api/iclient.h"
#include "chat/api/icontactmanager.h"
#include "chat/model/clientconfig.h"
#include "chat/model/quarid.h"
#include "chat/model/tcontact.h"
#include "connect/keydirectory.h"

namespace lvrx {

// Gives the link layer the keys that the contact manager knows. A lookup counts when it yields a
// record, whatever its result says.
class ContactKeyDirectory final : public IKeyDirectory {
 public:
  explicit ContactKeyDirectory(IClient& client) : client_(client) {}

  int getEncryptMethod() const override { return client_.getClientConfig().getEncryptMethod(); }

  std::optional<std::string> findOwnKey(const std::string& address) override {
    // Stays null unless the call below fills it in, which is how `keyOf` tells a miss.
    QuaridPtr detail;
    client_.getContactManager().getQuridDetail(address, detail);
    return keyOf(detail);
  }

  std::optional<Contact> findContact(const std::string& address,
                                     const std::string& owner) override {
    ContactPtr contact;
    client_.getContactManager().getLocalContact(address, owner, contact, /*includeGroups=*/true);
    if (!contact) return std::nullopt;
    return Contact{contact->name, contact->pubKey};
  }

  std::optional<std::string> fetchPublishedKey(const std::string& address) override {
    QuaridPtr detail;
    client_.getContactManager().getQuridDetailFromServer(address, detail);
    return keyOf(detail);
  }

 private:
  // A record with an empty key still gives an engaged optional, so "found" doesn't mean that there
  // is a key.
  static std::optional<std::string> keyOf(const QuaridPtr& detail) {
    return detail ? std::optional(detail->pubKey) : std::nullopt;
  }

  // Not owned; the client must outlive this object.
  IClient& client_;
};

}  // namespace lvrx
