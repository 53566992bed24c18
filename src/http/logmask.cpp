#include "http/logmask.h"

#include <algorithm>
#include <string_view>

#include "common/text.h"

namespace krel {
namespace {

constexpr std::string_view kSecretNames[] = {"token", "signature", "sign",     "password",
                                             "pwd",   "secret",    "plaintxt", "key"};
constexpr std::string_view kMask = "***";
constexpr size_t kLoggedReplyBytes = 4096;

struct Range {
  size_t begin = 0;
  size_t end = 0;
};

// The value of the name that ends at `at`, in `name=value` or `"name": "value"`; else empty.
Range valueBehind(std::string_view text, size_t at) {
  const std::string_view rest = text.substr(at);
  if (rest.starts_with('=')) return {at + 1, std::min(text.find_first_of("&\" ", at), text.size())};
  if (!rest.starts_with('"')) return {};
  const size_t quote = text.find_first_not_of(": \t\r\n", at + 1);
  if (quote == std::string_view::npos || text[quote] != '"') return {};
  size_t end = quote + 1;
  while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
  return {quote + 1, std::min(end, text.size())};
}

std::string maskValuesOf(std::string_view name, std::string_view text) {
  const std::string lower = lvrx::toLower(text);
  std::string masked;
  size_t copied = 0;
  for (size_t at = 0; (at = lower.find(name, at)) != std::string::npos;) {
    at += name.size();
    const auto [begin, end] = valueBehind(text, at);
    if (begin == end) continue;
    masked.append(text.substr(copied, begin - copied)).append(kMask);
    copied = at = end;
  }
  return masked.append(text.substr(copied));
}

}  // namespace

std::string maskCredentials(std::string text) {
  for (const auto name : kSecretNames) text = maskValuesOf(name, text);
  return text;
}

std::string loggableReply(std::string_view text) {
  if (text.size() <= kLoggedReplyBytes) return maskCredentials(std::string(text));
  // Masked before the cut, which might leave a secret's value without its end.
  std::string masked = maskCredentials(std::string(text.substr(0, 2 * kLoggedReplyBytes)));
  masked.resize(std::min(masked.size(), kLoggedReplyBytes));
  return masked + "... (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace krel
