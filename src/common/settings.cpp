#include "common/settings.h"

#include "platform/system.h"

namespace lvrx::settings {

std::string Setting::value() const { return platform::getEnvOr(variable, defaultValue); }

}  // namespace lvrx::settings
