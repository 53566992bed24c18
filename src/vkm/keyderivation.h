// From a password and a user id to the AES-256 key of a store or a backup. Every step is part of
// the file format; docs/security.md says where it is weak.
#pragma once

#include <string>
#include <string_view>

#include "vkm/vkmsdk.h"

namespace vkm {

// Whether a key text has an allowed length.
bool isValidKeyText(std::string_view keyText, _CPwd kind);

// The key stream of a non-empty key text. A login key counts only with the low four bits of each
// byte; a backup key so only if `version` is "1.0.2". Empty for a backup key without a version.
std::string KCS(std::string_view keyText, std::string_view salt, _CPwd kind,
                std::string_view version = {});

// Compresses a key stream into 32 bytes.
std::string KDFS(std::string_view stream);

inline std::string storeKeyOf(std::string_view loginKey, std::string_view uid) {
  return KDFS(KCS(loginKey, uid, _CPwd::LoginKey));
}

}  // namespace vkm
