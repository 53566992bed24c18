// The library's text form of bytes: base64url without padding.
#pragma once

#include <string>
#include <string_view>

namespace vkm {

// Turns "+" and "/" into "-" and "_", and drops the padding.
std::string base64ToBase64Url(std::string text);

std::string encodeBase64Url(std::string_view bytes);

}  // namespace vkm
