// A safe file is a plain buffer under AES-256-ECB with PKCS#7 padding, and nothing else.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vkm {

// Replaces the file in one step, so that a crash leaves the old content or the new. Only the user
// can read it. False for an empty buffer, a key of another size than 32, or a failed write.
bool normalTosafe(std::string_view buffer, const std::string& path, std::string_view key);

// As normalTosafe, but fails rather than replace anything at `path`.
bool createSafeFile(std::string_view buffer, const std::string& path, std::string_view key);

// A wrong key is noticed only by the padding, so now and then it yields garbage.
std::optional<std::string> safeTonormal(const std::string& path, std::string_view key);

// As safeTonormal, but only a buffer that starts with the store magic.
std::optional<std::string> readStoreFile(const std::string& path, std::string_view key);

}  // namespace vkm
