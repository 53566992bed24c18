#pragma once

#include <string>
#include <utility>

#include "common/json.h"

namespace lvrx {

// Appends one piece of a notice's text to the array `items`.
inline void appendRichTextItem(const std::string& text, int type, bool isLocal,
                               Json::Value& items) {
  Json::Value item;
  item["type"] = type;
  item["content"] = text;
  item["color"] = "#ffffff";
  item["isLocal"] = isLocal;
  items.append(std::move(item));
}

}  // namespace lvrx
