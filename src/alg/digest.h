#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "alg/errors.h"

namespace vkm {

inline constexpr size_t kSha256Size = 32;

// The raw digest.
std::string vkmSha256(std::string_view data);

inline constexpr size_t kMd5HexSize = 32;
inline constexpr size_t kShortMd5HexSize = 16;

// The lower-case hexadecimal MD5 of non-empty `data`: all 32 digits, or the middle 16.
int keyMd5Hex(std::string_view data, size_t digits, std::string& hex);

}  // namespace vkm
