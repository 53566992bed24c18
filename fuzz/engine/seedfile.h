#pragma once

#include <json/json.h>

#include <string_view>

namespace lvrx::fuzz {

// The content of a file in fuzz/seeds.
Json::Value readSeedFile(std::string_view name);

}  // namespace lvrx::fuzz
