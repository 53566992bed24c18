#pragma once

#include <string_view>

namespace lvrx {

// Whether the address is at one of the e-mail providers of the settings, and so never one of the
// service. Letter case counts.
bool isMailProviderAddress(std::string_view address);

}  // namespace lvrx
