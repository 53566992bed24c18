#include "chat/contact/mailproviders.h"

#include <algorithm>

#include "common/settings.h"
#include "common/text.h"

namespace lvrx {

bool isMailProviderAddress(std::string_view address) {
  static const auto* const mailProviderDomains =
      new std::vector(splitString(settings::kMailProviders.value(), ','));
  return std::ranges::any_of(*mailProviderDomains, [address](std::string_view provider) {
    if (provider.empty() || address.size() <= provider.size() || !address.ends_with(provider)) {
      return false;
    }
    const char before = address[address.size() - provider.size() - 1];
    return provider.starts_with('@') || before == '@' || before == '.';
  });
}

}  // namespace lvrx
