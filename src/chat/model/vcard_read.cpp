#include <algorithm>
#include <map>
#include <utility>

#include "chat/model/vcard.h"
#include "common/text.h"

namespace lvrx {
namespace {

constexpr std::string_view kTypeParameter = "TYPE";

using FoundProperties = std::map<const VCardField*, std::vector<VCardProperty>>;

const VCardField* findField(std::string_view name) {
  const auto fields = vcardFields();
  const auto found = std::ranges::find(fields, name, &VCardField::name);
  return found == fields.end() ? nullptr : &*found;
}

VCardProperty makeProperty(std::span<const std::string> parameters, std::string_view value) {
  VCardProperty property{.m_value = std::string(value)};
  std::vector<std::string> others;
  for (const std::string& parameter : parameters) {
    const size_t equals = parameter.find('=');
    if (parameter.starts_with(kTypeParameter) && equals != std::string::npos) {
      property.m_skey = kTypeParameter;
      property.m_stype = parameter.substr(equals + 1);
    } else {
      others.push_back(parameter);
    }
  }
  property.m_para = joinStrings(others, ";");
  return property;
}

// Adds the property of a NAME;PARAMETERS:VALUE line and answers it, valid until the next call.
// Null when the line is skipped.
VCardProperty* readProperty(std::string_view line, FoundProperties& found) {
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == line.size()) return nullptr;

  const std::vector<std::string> head = splitString(line.substr(0, colon), ';');
  const VCardField* field = findField(head.front());
  if (!field) return nullptr;
  return &found[field].emplace_back(
      makeProperty(std::span(head).subspan(1), line.substr(colon + 1)));
}

FoundProperties readProperties(std::vector<std::string> lines) {
  FoundProperties found;
  VCardProperty* current = nullptr;
  bool afterCrLf = false;  // Only a line that ends in CR LF can be folded.
  for (std::string& line : lines) {
    const bool continues = afterCrLf && line.starts_with(' ');
    afterCrLf = line.ends_with('\r');
    std::erase(line, '\r');
    if (!continues) {
      current = readProperty(line, found);
    } else if (current) {
      current->m_value.append(line, 1);
    }
  }
  return found;
}

}  // namespace

bool parseVCard(std::string_view text, VCard& card) {
  std::vector<std::string> lines = splitString(text, '\n');
  if (lines.size() < 2) return false;

  for (auto& [field, properties] : readProperties(std::move(lines))) {
    if (field->single) {
      card.*field->single = std::move(properties.front());
    } else {
      card.*field->list = std::move(properties);
    }
  }
  return true;
}

}  // namespace lvrx
