// What the JSON readers and writers of json.h share.
#pragma once

#include <json/json.h>

#include <optional>
#include <string>
#include <string_view>

namespace lvrx {

inline bool isContainer(const Json::Value& value) { return value.isObject() || value.isArray(); }

// The reader refuses a number beyond the range of a double, which JSON allows: `text` with each
// such number written as a string of its characters. Nothing when it holds none.
std::optional<std::string> quoteHugeNumbers(std::string_view text);

}  // namespace lvrx
