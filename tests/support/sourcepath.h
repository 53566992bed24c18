#pragma once

#include <string>
#include <string_view>

namespace lvrx::test {

// The absolute path of a file of this checkout, such as a fixture: sourcePath("tests/vkm/a.vkst").
std::string sourcePath(std::string_view relative);

}  // namespace lvrx::test
