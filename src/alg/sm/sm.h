// SM2, SM3 and SM4. Stateless; an int result is kOk or a code of alg/errors.h, and outputs are
// written only on success. Empty input is kErrBadParameter. Ciphertexts, signatures and digests are
// base64url text without padding.
#pragma once

#include <string>
#include <string_view>

#include "alg/errors.h"

namespace vkm {

// Keys are the standard base64 of their DER form: SubjectPublicKeyInfo and PKCS#8. A key on
// another curve is kErrInvalidKey.
int sm2_generateKey(std::string& publicKey, std::string& privateKey);
int sm2_encrypt(std::string_view publicKey, std::string_view data, std::string& ciphertext);
int sm2_decrypt(std::string_view privateKey, std::string_view ciphertext, std::string& data);

// Over SM3, with the empty distinguishing identifier. A mismatch is kErrEngine.
int sm2_sign(std::string_view privateKey, std::string_view data, std::string& signature);
int sm2_verify(std::string_view publicKey, std::string_view data, std::string_view signature);

int sm3(std::string_view data, std::string& digest);

enum class Sm4Mode { Ecb = 0, Cbc = 1, Cfb = 2, Ctr = 3, Ofb = 4 };

// Key and IV are 16 bytes; ECB ignores the IV. Every failure, including a number that is no
// Sm4Mode, is kErrBadParameter.
int sm4_encrypt(std::string_view data, std::string_view key, std::string_view iv, Sm4Mode mode,
                std::string& ciphertext);
int sm4_decrypt(std::string_view ciphertext, std::string_view key, std::string_view iv,
                Sm4Mode mode, std::string& data);

}  // namespace vkm
