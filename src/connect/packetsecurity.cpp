/*
 * Signs and verifies packets over a text rebuilt from the header and payload, and seals or opens
 * payloads as the header's encryption type asks. A sender encodes first and signs the encoded
 * bytes; a receiver verifies those bytes before decoding them. Signing and reading an own public
 * key may create a key store, while verifying and decrypting only look for an existing one.
 * Deleted addresses are remembered under a mutex that opening and deleting share, which keeps late
 * work from creating a store again.
 */
#include "connect/packetsecurity.h"

#include <mutex>
#include <set>

#include "common/digest.h"
#include "connect/keydirectory.h"
#include "connect/linkerrors.h"
#include "tlog/log.h"
#include "vkm/vkmsdk.h"

namespace lvrx {
namespace {

// Addresses are added and not taken out again, so a deletion counts for the rest of the process.
struct DeletedKeys {
  std::mutex mutex;  // Held while a store is opened or deleted.
  std::set<std::string> addresses;
};

// Never destroyed: sessions go on signing while the process exits.
DeletedKeys& deletedKeys() {
  static auto* const instance = new DeletedKeys;
  return *instance;
}

std::shared_ptr<vkm::IVKMSDK> ownStore(const std::string& address) {
  const int method = currentEncryptMethod();
  // Held from the check to the end of the opening. Otherwise deleteOwnKey() could run in between,
  // and initVKMSDK() would bring the deleted store back.
  std::lock_guard lock(deletedKeys().mutex);
  return deletedKeys().addresses.contains(address) ? vkm::findVKMSDK(address)
                                                   : vkm::initVKMSDK(address, method);
}

// The target address and send time must be final before signing, since both are covered. Command 5
// in space 10 for "h:1" at time 7 gives "15h:17" and then the digest. The sum is computed as int,
// so it does not wrap at 65536.
std::string signedText(const QZLVRXHeader& header, std::string_view payload) {
  return std::to_string(header.command + header.commandSpace) + header.targetAddress +
         std::to_string(header.sendTime) + getSHA256String(payload);
}

TError encryptFor(const std::string& publicKey, std::string_view payload, std::string& encoded) {
  const int result = vkm::vkmSealFor(publicKey, payload, encoded);
  if (result == vkm::kOk) return {};
  // Leaves no partial output behind for a caller to send.
  encoded.clear();
  LOG_ERROR << "vkmEncryptData failed:" << result;
  return encodeFailure();
}

TError encryptGroupOperation(QZLVRXHeader& header, std::string_view payload, std::string& encoded) {
  if (header.receiverPK.empty()) {
    std::string name;
    lookupDisplayName(header.sender, header.receiver, header.receiverPK, name);
    // As for the group service of a domain that has none.
    if (header.receiverPK.empty()) {
      return {kErrLink, "failed to encode data: no public key is known for " + header.receiver};
    }
  }
  // Tells the receiver to decrypt, and makes a second encodePayload() with this header take the
  // plain receiver branch.
  header.encryptType = kEncryptForReceiver;
  return encryptFor(header.receiverPK, payload, encoded);
}

bool decryptAs(const std::string& owner, std::string_view payload, std::string& decoded) {
  const auto store = vkm::findVKMSDK(owner);
  if (!store) {
    LOG_ERROR << "unencrytoData IVKMSDK is NULL CAN'T vkmVerifySignature:";
    return false;
  }
  const int result = store->vkmAsyDecrypt(store->vkmGetKeyType(), payload, decoded);
  if (result != vkm::kOk) LOG_ERROR << "unencrytoData failed:" << result;
  return result == vkm::kOk;
}

}  // namespace

TError ownKeyStoreFailure(const char* otherwise) {
  // Read before any other library call on this path, so that the code still belongs to the failed
  // opening.
  const int code = vkm::vkmGetLastError();
  if (vkm::isDamagedStoreCode(code)) return {code, "the key store is damaged; restore a backup"};
  return {code == vkm::kOk ? kErrFailed : code, otherwise};
}

TError packetSign(const QZLVRXHeader& header, std::string_view payload, std::string& signature) {
  const auto store = ownStore(header.sender);
  if (!store) LOG_WARNING << "packetSign IVKMSDK is NULL CAN'T signature:";
  if (!store && vkm::isDamagedStoreCode(vkm::vkmGetLastError())) return ownKeyStoreFailure();
  // The null test must stay first, as it keeps the signature call from using a missing store.
  if (!store || store->vkmSignature(signedText(header, payload), signature) != vkm::kOk) {
    return {kErrFailed, "sign error"};
  }
  // The signature is a login's only credential.
  LOG_INFO << "packetSign signature length:" << signature.size();
  return {};
}

bool packetVerify(const QZLVRXHeader& header, std::string_view payload,
                  std::string_view signature) {
  if (signature.empty()) {
    LOG_INFO << "packetVerify sign empty ,default is ok!!";
    return true;
  }
  const auto store = vkm::findVKMSDK(header.sender);
  if (!store) {
    LOG_ERROR << "packetSign IVKMSDK is NULL CAN'T vkmVerifySignature:";
    return false;
  }
  return store->vkmVerifySignature(signedText(header, payload), signature) == vkm::kOk;
}

TError encodePayload(QZLVRXHeader& header, std::string_view payload, std::string& encoded) {
  if (header.encryptType == kEncryptForReceiver) {
    return encryptFor(header.receiverPK, payload, encoded);
  }
  if (header.encryptType == kEncryptForSender) return encryptFor(header.senderPK, payload, encoded);
  // Reached only when the type asks for no encryption: a group operation of type 0 leaves here as
  // type 4, with the receiver's key filled in.
  if (header.is(CMD_DGROUP_OPERATION)) return encryptGroupOperation(header, payload, encoded);
  encoded = payload;
  return {};
}

bool decodePayload(const QZLVRXHeader& header, std::string_view payload, std::string& decoded) {
  const bool forReceiver = header.encryptType == kEncryptForReceiver;
  const bool isEncrypted = forReceiver || header.encryptType == kEncryptForSender;
  // Type 4 opens with the receiver's store and type 5 with the sender's. When that fails, the raw
  // bytes replace whatever decryptAs() wrote and the result is false; a plain payload takes the
  // same copy but returns true.
  if (isEncrypted && decryptAs(forReceiver ? header.receiver : header.sender, payload, decoded)) {
    return true;
  }
  decoded = payload;
  return !isEncrypted;
}

bool getOwnPublicKey(const std::string& address, std::string& publicKey) {
  const auto store = ownStore(address);
  std::string createdTime;
  return store && store->vkmGetPublicKey(publicKey, createdTime) == vkm::kOk;
}

void deleteOwnKey(const std::string& address) {
  std::lock_guard lock(deletedKeys().mutex);
  // Marked and released under one lock, so ownStore() either finishes before the deletion or sees
  // the mark.
  deletedKeys().addresses.insert(address);
  vkm::releaseVKMSDK(address);
}

}  // namespace lvrx
