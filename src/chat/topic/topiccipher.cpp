/*
 * Seals and opens topic payloads with the vkm library. Sealing needs only a public key: the
 * account's own comes from its key store, a peer's from the stored contact or else from the
 * server. Opening goes through the key store of the receiving account and fails when that store is
 * not found. openFetchedItem chains opening and parsing, and gives each of the two steps an error
 * code of its own.
 */
#include "chat/topic/topiccipher.h"

#include "chat/api/icontactmanager.h"
#include "chat/db/tdbimpl.h"
#include "chat/model/clientconfig.h"
#include "chat/model/quarid.h"
#include "chat/model/tcontact.h"
#include "chat/topic/topicerrors.h"
#include "common/json.h"
#include "connect/packetsecurity.h"
#include "tlog/log.h"
#include "vkm/vkmsdk.h"

namespace lvrx {
namespace {

TError noKeyStore(const std::string& myQuarid) {
  LOG_ERROR << "failed to get vkm for qurid:" << myQuarid;
  return ownKeyStoreFailure("failed to get vkm");
}

// The code passes through unchanged, and `failure` becomes the description that the caller gets.
TError cipherResult(int code, const char* failure) {
  if (code == kOk) return {};
  LOG_ERROR << "failed to encrypt :" << code;
  return {code, failure};
}

// Success means that the key store was found, not that `key` was filled.
TError findOwnKey(const std::string& myQuarid, std::string& key) {
  const auto store = vkm::findVKMSDK(myQuarid);
  if (!store) return noKeyStore(myQuarid);
  std::string createdTime;
  store->vkmGetPublicKey(key, createdTime);  // Without a key, the encryption fails.
  return {};
}

// A stored contact without a key is treated like no contact at all: the server is asked. The key
// it gives is handed back without being written to the contact here.
TError findPeerKey(IClient& client, const std::string& myQuarid, const std::string& peer,
                   std::string& key) {
  ContactPtr contact;
  LVRXDBImpl::getInstance().getContact(myQuarid, peer, contact, /*includeGroups=*/true,
                                       /*includeDeleted=*/false);
  if (contact && !contact->pubKey.empty()) {
    key = contact->pubKey;
    return {};
  }
  QuaridPtr detail;
  const TError looked = client.getContactManager().getQuridDetailFromServer(peer, detail);
  // A lookup can succeed and still bring no detail. That ends as kErrNoPublicKey too, so `detail`
  // is never null below.
  if (!looked.isSuccess() || !detail) {
    LOG_ERROR << "failed to get pub key for qurid:" << peer << " code:" << looked.code;
    // A lookup that failed says nothing of whether the peer has a key.
    return looked.isSuccess() || looked.code == kErrNoPublicKey ? TError(kErrNoPublicKey, "")
                                                                : looked;
  }
  key = detail->pubKey;
  return {};
}

}  // namespace

TError encryptContent(IClient& client, const std::string& sender, const std::string& peer,
                      const std::string& payload, std::string& ciphertext) {
  std::string key;
  // For a peer, `sender` only says whose contacts to search; no key store of the sender is needed.
  TError found = peer.empty() ? findOwnKey(sender, key) : findPeerKey(client, sender, peer, key);
  if (!found.isSuccess()) return found;
  return cipherResult(vkm::vkmSealFor(key, payload, ciphertext), "failed to encrypt payload");
}

TError decryptonContent(IClient& /*client*/, const std::string& myQuarid,
                        const std::string& ciphertext, std::string& payload) {
  const auto store = vkm::findVKMSDK(myQuarid);
  if (!store) return noKeyStore(myQuarid);
  return cipherResult(store->vkmAsyDecrypt(store->vkmGetKeyType(), ciphertext, payload),
                      "failed to decrypt payload");
}

TError openFetchedItem(IClient& client, const std::string& myQuarid, const Json::Value& item,
                       const std::string& id, MessagePtr& message) {
  std::string payload;
  // The cause is dropped here: a missing key store and a ciphertext that does not open both become
  // kErrTopicDecryption.
  if (!decryptonContent(client, myQuarid, readString(item, "message"), payload).isSuccess()) {
    LOG_ERROR << " failed to decrypt message :" << id;
    return {kErrTopicDecryption, ""};
  }
  if (!parseMessagePayload(payload, message).isSuccess()) {
    LOG_ERROR << " failed to parse message :" << id;
    return {kErrJson, ""};
  }
  return {};
}

}  // namespace lvrx
