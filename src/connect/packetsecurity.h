#pragma once

// Signatures and payload encryption of gateway packets. Any thread may call these.
//
// A signature covers command + commandSpace in decimal, the target address, the send time in
// decimal and the hexadecimal SHA-256 of the payload as it travels (nothing for an empty payload).
//
// The operations on received packets never create a key store: their addresses come from outside.

#include <string>
#include <string_view>

#include "common/terror.h"
#include "connect/qzlvrxheader.h"

namespace lvrx {

// What an app is told just after an own key store failed to open: 10000004 (or 10000021 for a
// piece of the private key that does not decode) with "the key store is damaged; restore a
// backup" whatever the login key, else the library's code (never 0) with
// `otherwise`.
TError ownKeyStoreFailure(const char* otherwise = "the key store does not open");

// Signs with the sender's key; ownKeyStoreFailure() when the store is damaged, else -1 "sign error"
// when that is not possible.
TError packetSign(const QZLVRXHeader& header, std::string_view payload, std::string& signature);

// Accepts a packet without a signature, or one signed by its sender, who must be an own address.
bool packetVerify(const QZLVRXHeader& header, std::string_view payload, std::string_view signature);

// Protects a payload as header.encryptType asks. A CMD_DGROUP_OPERATION is never left plain: it is
// encrypted for its receiver, whose key is looked up when missing, and `header` says so afterwards.
// Fails with 3 "failed to encode data", followed by the receiver's address when no key is known.
TError encodePayload(QZLVRXHeader& header, std::string_view payload, std::string& encoded);

// The reverse of encodePayload. On failure `decoded` holds the bytes as they came.
bool decodePayload(const QZLVRXHeader& header, std::string_view payload, std::string& decoded);

// The public key of an own address, in the base64url form that headers carry.
bool getOwnPublicKey(const std::string& address, std::string& publicKey);

// Deletes the key store of an address that has logged out. packetSign and getOwnPublicKey, which
// otherwise make a missing store, then fail until somebody else has made it. So work that is still
// under way cannot log the address in again with a new key.
void deleteOwnKey(const std::string& address);

}  // namespace lvrx
