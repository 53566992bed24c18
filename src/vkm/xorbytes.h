#pragma once

#include <string>
#include <string_view>

namespace vkm {

// `mask` is at least as long as `bytes`.
inline std::string xorBytes(std::string bytes, std::string_view mask) {
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] ^= mask[i];
  return bytes;
}

}  // namespace vkm
