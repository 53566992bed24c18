// Lists of addresses and ids as the gateway and the databases hold them: "a,b,c".
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "common/text.h"

namespace lvrx {

inline std::vector<std::string> splitByComma(std::string_view text) {
  return splitString(text, ',');
}

inline std::string joinWithComma(const std::vector<std::string>& items) {
  return joinStrings(items, ",");
}

inline std::string joinJsonArrayWithComma(const Json::Value& array) {
  return joinWithComma(stringsOf(array));
}

}  // namespace lvrx
