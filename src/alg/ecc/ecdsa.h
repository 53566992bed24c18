// The key pairs of the stores and their signatures: DER, as base64url text without padding.
// Stateless; an int result is kOk or a code of alg/errors.h, and outputs are written only on
// success.
#pragma once

#include <string>
#include <string_view>

#include "alg/eckey.h"
#include "alg/errors.h"

namespace vkm {

// P-521, with ECDSA over SHA-256. No key is kErrInvalidKey, a mismatch kErrEccSignature.
int createEccKeyPair(KeyTexts& texts);
int eccSign(const EcKey& privateKey, std::string_view data, std::string& signature);
int eccVerify(const EcKey& publicKey, std::string_view data, std::string_view signature);

// secp256k1, with plain ECDSA over SM3. Each operation has one code for all of its failures.
int secp256k1Generate(KeyTexts& texts);
int secp256k1Sign(const EcKey& privateKey, std::string_view data, std::string& signature);
int secp256k1Verify(const EcKey& publicKey, std::string_view data, std::string_view signature);

}  // namespace vkm
