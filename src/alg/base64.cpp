#include "alg/base64.h"

#include <algorithm>

#include "common/encoding.h"

namespace vkm {

std::string base64ToBase64Url(std::string text) {
  std::ranges::replace(text, '+', '-');
  std::ranges::replace(text, '/', '_');
  std::erase(text, '=');
  return text;
}

std::string encodeBase64Url(std::string_view bytes) {
  return base64ToBase64Url(lvrx::base64Encode(bytes));
}

}  // namespace vkm
