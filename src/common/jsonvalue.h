// What the JSON readers and writers of json.h share.
#pragma once

#include <json/json.h>

namespace lvrx {

inline bool isContainer(const Json::Value& value) { return value.isObject() || value.isArray(); }

}  // namespace lvrx
