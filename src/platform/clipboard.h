#pragma once

#include <string>

namespace lvrx::platform {

// What the desktop's clipboard holds as `mimeType`, read with wl-paste or xclip. Empty when it
// holds no such data, when neither program is installed, or when its owner does not answer in time.
std::string readClipboard(const char* mimeType);

}  // namespace lvrx::platform
