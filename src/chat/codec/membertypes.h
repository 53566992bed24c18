#pragma once

#include <json/forwards.h>

#include <initializer_list>
#include <string_view>

#include "common/terror.h"

namespace lvrx {

struct MemberTypes {
  std::initializer_list<std::string_view> texts;
  std::initializer_list<std::string_view> numbers;
};

// For a reply that must be refused as a whole, not stored with defaults in place of its faults.
// Code -1 when `object` is no object, or holds one of the members in a form that cannot be read as
// its type. Missing and null members pass.
TError checkMemberTypes(const Json::Value& object, const MemberTypes& types);

}  // namespace lvrx
