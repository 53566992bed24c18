#pragma once

#include <json/json.h>

#include <initializer_list>
#include <utility>

namespace lvrx {

using JsonMembers = std::initializer_list<std::pair<const char*, Json::Value>>;

// Sets members of `object`, keeping its others.
inline void setJsonMembers(Json::Value& object, JsonMembers members) {
  for (const auto& [name, value] : members) object[name] = value;
}

// jsonObject({{"sessionId", id}, {"count", 3}})
inline Json::Value jsonObject(JsonMembers members) {
  Json::Value object(Json::objectValue);
  setJsonMembers(object, members);
  return object;
}

}  // namespace lvrx
