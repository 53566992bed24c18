// Public-key encryption. An envelope is the base64url text, without padding, of:
//
//   point size, MAC size, body size, plaintext size    four 32-bit big-endian numbers
//   point    an ephemeral public key, compressed
//   MAC      HMAC-SHA512 of the body
//   body     AES-256-CBC of the plaintext, zero-padded to whole blocks, with a zero IV
//
// SHA-512 of the ECDH secret gives the AES key (first half) and the HMAC key (second half).
#pragma once

#include <string>
#include <string_view>

#include "alg/eckey.h"
#include "alg/errors.h"

namespace vkm {

// kErrInvalidKey without a key; kErrEnvelope for empty data or a key that is not on `curve`.
int eciesEncrypt(const EcKey& recipient, std::string_view data, std::string& envelope, Curve curve);

// kErrInvalidKey without a key; kErrBadParameter if the sizes contradict the envelope or each
// other; kErrEnvelope if it was changed or is for another key. Sets `data` only on success.
int eciesDecrypt(const EcKey& privateKey, std::string_view envelope, std::string& data,
                 Curve curve);

}  // namespace vkm
