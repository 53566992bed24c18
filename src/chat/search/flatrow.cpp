#include "chat/search/flatrow.h"

namespace lvrx {
std::optional<FlatRow> FlatRow::scan(std::string_view text) {
  constexpr size_t kColumnsOfARow = 32;
  FlatRow row;
  row.members_.reserve(kColumnsOfARow);
  const bool scanned = forEachMember(text, [&](std::string_view name, const Scalar& value) {
    row.members_.emplace_back(name).value = value;
    return true;
  });
  return scanned ? std::optional(std::move(row)) : std::nullopt;
}

std::string FlatRow::decoded(const Text& text) {
  if (!text.escaped) return std::string(text.raw);
  std::string decoded;
  decoded.reserve(text.raw.size());
  for (size_t at = 0; at < text.raw.size(); ++at) {
    char c = text.raw[at];
    if (c == '\\' && ++at < text.raw.size()) {
      switch (c = text.raw[at]) {
        case 'b':
          c = '\b';
          break;
        case 'f':
          c = '\f';
          break;
        case 'n':
          c = '\n';
          break;
        case 'r':
          c = '\r';
          break;
        case 't':
          c = '\t';
          break;
        default:
          break;  // '"', '\\' and '/' stand for themselves.
      }
    }
    decoded += c;
  }
  return decoded;
}

// The library keeps the last of members with the same name.
const FlatRow::Scalar* FlatRow::find(std::string_view column) const {
  for (auto member = members_.rbegin(); member != members_.rend(); ++member) {
    if (member->name == column) return &member->value;
  }
  return nullptr;
}

bool FlatRow::readText(const Scalar* value, std::string& field) {
  if (!value || std::holds_alternative<std::monostate>(*value)) {
    field.clear();
  } else if (const auto* text = std::get_if<Text>(value)) {
    if (text->unicode) return false;
    field = decoded(*text);
  } else if (const bool* flag = std::get_if<bool>(value)) {
    field = *flag ? "true" : "false";
  } else {
    return false;
  }
  return true;
}

bool FlatRow::readNumber(const Scalar* value, int64_t& field) {
  if (!value || std::holds_alternative<std::monostate>(*value)) {
    field = 0;
  } else if (const auto* number = std::get_if<int64_t>(value)) {
    field = *number;
  } else if (const bool* flag = std::get_if<bool>(value)) {
    field = *flag;
  } else {
    return false;
  }
  return true;
}

}  // namespace lvrx
